#include "csvExportFile.h"
#include "EngineHost.h"
#include "FileDialogSeam.h"
#include "Translator.h"
#include "Settings.h"
#include "WindowHost.h"
#include "WorkProgress.h"
#include "displayHelpers.h"
#include "omField.h"
#include "omObject.h"
#include "protocolText.h"

#include <QSaveFile>
#include <QStringList>
#include <QTextCodec>
#include <QWidget>
#include <vector>

namespace {

QTextCodec *codecNamed(const QString &name)
{
    QTextCodec *codec = QTextCodec::codecForName(name.toLatin1());
    return codec ? codec : QTextCodec::codecForLocale();
}

QByteArray encoded(QTextCodec *codec, const QString &text, int *invalid)
{
    // No byte-order mark: the file starts with its header.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = codec->fromUnicode(text.constData(), int(text.size()), &state);
    *invalid = state.invalidChars;
    return bytes;
}

// The characters of a text that the codec cannot hold, each once.
QString unencodable(QTextCodec *codec, const QString &text)
{
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        int invalid = 0;
        encoded(codec, character, &invalid);
        if (invalid > 0 && !found.contains(character))
            found += character;
    }
    return found;
}

// The import takes a cell between double quotes for a quoted cell and
// drops the quotes, and a quote opening a cell that the file never closes
// for a file cut off: a value that itself begins with one is written
// quoted, so that it reads back as it is.
void appendCsvCell(QByteArray &out, QByteArrayView text)
{
    if (!text.startsWith('"')) {
        out.append(text);
        return;
    }
    QByteArray quoted = text.toByteArray();
    quoted.replace("\"", "\"\"");
    out.append('"').append(quoted).append('"');
}

constexpr int utf8Mib = 106;

}

csvExportFile::csvExportFile(EngineHost *host, const QList<const omField *> &fields, const QString &encodingName)
    : m_host(host), m_fields(fields), m_encoding(encodingName)
{
}

QString csvExportFile::translated(const QString &key) const
{
    const Translator *translator = m_host ? m_host->translator() : nullptr;
    return translate(translator, key);
}

bool csvExportFile::refuseSemicolon(int row, const QStringList &shown, int column)
{
    QString offending = shown.at(column).toHtmlEscaped();
    offending.replace(QLatin1String(";"), QLatin1String("<b>;</b>"));
    m_message = translated(QStringLiteral("Illegal&nbsp;character&nbsp;(&nbsp;<b>;</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1"))
                    .arg(row)
                + translated(QStringLiteral(" - data will not be exported<br/>")) + QLatin1String("<br/>")
                + m_fields.first()->name.toHtmlEscaped() + QLatin1String(": \"") + shown.first().toHtmlEscaped()
                + QLatin1String("\"<br/>") + m_fields.at(column)->name.toHtmlEscaped() + QLatin1String(": \"")
                + offending + QLatin1Char('"');
    return false;
}

bool csvExportFile::refuseUnencodable(const QStringList &lines)
{
    QTextCodec *codec = codecNamed(m_encoding);
    for (int i = 0; i < lines.size(); ++i) {
        int invalid = 0;
        encoded(codec, lines.at(i), &invalid);
        if (invalid == 0)
            continue;
        const QString characters = unencodable(codec, lines.at(i));
        m_message = translated(QStringLiteral("The encoding %1 cannot hold the characters <b>%2</b> in line %3"))
                        .arg(QString::fromLatin1(codec->name()), characters.toHtmlEscaped(), QString::number(i + 1))
                    + translated(QStringLiteral(" - data will not be exported<br/>")) + QLatin1String("<br/>")
                    + lines.at(i).toHtmlEscaped();
        return false;
    }
    return false;
}

bool csvExportFile::build(const QByteArray &answer)
{
    m_built = makeBytes(answer);
    return m_built;
}

bool csvExportFile::makeBytes(const QByteArray &answer)
{
    m_bytes.clear();
    m_message.clear();
    QStringList names;
    for (const omField *field : qAsConst(m_fields))
        names << field->name;

    // The file is built in UTF-8 from the answer's own bytes: a string cell
    // goes on as it is, only dates, numbers and switches are made into text.
    QByteArray out = names.join(QLatin1Char(';')).toUtf8();
    out.append('\n');
    out.reserve(out.size() + answer.size() + answer.size() / 4 + 1);

    // A broken link's column has no cell in the answer: it is exported empty.
    QList<bool> answered;
    std::vector<CellFormat> formats;
    formats.reserve(size_t(m_fields.size()));
    for (const omField *field : qAsConst(m_fields)) {
        answered << hasAnsweredColumn(m_host, field);
        formats.emplace_back(m_host, field);
    }
    const qsizetype answeredCount = answered.count(true);
    // The answer's rows were the first pass of the export's count; the
    // file's lines are its second, so the window paints on through them.
    const qint64 rows = answer.isEmpty() ? 0 : qint64(answer.count('\n')) + 1;
    WorkProgress work(nullptr, QStringLiteral("Export"), rows, 2);
    std::vector<QByteArrayView> cells;
    // A cell's text: a view of the answer, or of its made text in `made`.
    std::vector<QByteArrayView> shown(size_t(m_fields.size()));
    std::vector<QByteArray> made(size_t(m_fields.size()));
    // One line per record: a record whose cells are all empty is an empty
    // line, kept; only an empty answer has no line at all.
    const QByteArrayView all(answer);
    QTextCodec *codec = codecNamed(m_encoding);
    const bool toUtf8 = codec->mibEnum() == utf8Mib;
    bool valid = true;
    qsizetype checked = 0; // the bytes of `out` known to be UTF-8
    int row = 0;
    for (qsizetype start = 0; !all.isEmpty() && start <= all.size(); ++row) {
        work.step(rows + row);
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        splitBytes(all.sliced(start, end - start), ';', cells);
        start = end + 1;
        if (qsizetype(cells.size()) != answeredCount)
            continue;
        for (int c = 0, k = 0; c < m_fields.size(); ++c) {
            QByteArrayView &text = shown[size_t(c)];
            if (!answered.at(c)) {
                text = QByteArrayView();
            } else if (formats[size_t(c)].keepsFieldText()) {
                text = cells[size_t(k++)];
            } else {
                made[size_t(c)] = formats[size_t(c)].fieldText(QString::fromUtf8(cells[size_t(k++)])).toUtf8();
                text = made[size_t(c)];
            }
            // A variant or a linked record's text would break the line as a stored value would.
            if (text.contains(';')) {
                QStringList texts;
                for (int i = 0; i <= c; ++i)
                    texts << QString::fromUtf8(shown[size_t(i)]);
                return refuseSemicolon(row + 1, texts, c);
            }
        }
        for (int c = 0; c < m_fields.size(); ++c) {
            if (c > 0)
                out.append(';');
            appendCsvCell(out, shown[size_t(c)]);
        }
        out.append('\n');
        // Checked a few thousand whole lines at a time, as they are made:
        // all at the end, a file of a million lines would stop the window.
        // Only a file written in UTF-8 is handed over as it was made.
        if (toUtf8 && (row & 4095) == 4095) {
            valid = valid && QByteArrayView(out).sliced(checked).isValidUtf8();
            checked = out.size();
        }
    }

    if (toUtf8 && valid && QByteArrayView(out).sliced(checked).isValidUtf8()) {
        m_bytes = std::move(out);
        return true;
    }
    // Encoded a piece of lines at a time, the window painting in between,
    // and never held whole as UTF-16.
    std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    m_bytes.reserve(out.size());
    constexpr qsizetype piece = 1 << 20;
    for (qsizetype start = 0; start < out.size();) {
        // A piece ends after a line break, so that no character is cut.
        const qsizetype lineBreak = start + piece < out.size() ? out.indexOf('\n', start + piece) : -1;
        const qsizetype end = lineBreak < 0 ? out.size() : lineBreak + 1;
        m_bytes += encoder->fromUnicode(QString::fromUtf8(out.constData() + start, end - start));
        start = end;
        work.keepPainting();
        if (encoder->hasFailure())
            break;
    }
    if (encoder->hasFailure()) {
        m_bytes.clear();
        return refuseUnencodable(QString::fromUtf8(out).split(QLatin1Char('\n')));
    }
    return true;
}

bool csvExportFile::save(const QString &path)
{
    // QSaveFile, not ReplacingFile: the name is one the user chose, so a
    // link there is followed as any program's Save follows it, and a file
    // the user made read-only is refused rather than renamed over.
    QSaveFile file(path);
    // Unbuffered, so that a short write is seen here: buffered, a file cut
    // short by the system can still be committed as if it were whole.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; written && done < m_bytes.size();) {
        const qint64 n = file.write(m_bytes.constData() + done, m_bytes.size() - done);
        written = n > 0;
        done += n;
    }
    if (written && file.commit())
        return true;
    m_message = translated(QStringLiteral("Unable to save file")) + QLatin1Char(' ') + path + QLatin1Char(':')
                + file.errorString();
    file.cancelWriting();
    return false;
}

void csvExportFile::finish(WindowHost *mainWindow, QWidget *form, const omObject *object)
{
    // Refused before the user picks a file: there is nothing to save.
    if (!m_built) {
        mainWindow->showMessageBox(m_message, form, 0);
        return;
    }
    const QString path =
        FileDialogSeam::getSaveFileName(form, translated(QStringLiteral("Save file")),
                                        mainWindow->currentDir() + QLatin1Char('/') + object->name + QLatin1String(".csv"),
                                        QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    if (!save(path))
        mainWindow->showMessageBox(m_message, form, 0);
}

void csvExportFile::saveAnswer(WindowHost *mainWindow, QWidget *form, const omObject *object,
                               const QList<const omField *> &fields, const QByteArray &answer)
{
    csvExportFile file(mainWindow, fields, mainWindow->settings().exportEncoding);
    file.build(answer);
    file.finish(mainWindow, form, object);
}
