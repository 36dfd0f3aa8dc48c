#include "csvImportReader.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "displayHelpers.h"
#include "omNumberField.h"
#include "omObject.h"
#include "omRadioField.h"

#include <QDate>
#include <QDebug>
#include <QLocale>

csvImportReader::csvImportReader(const omObject *object, const Translator *translator)
    : m_object(object), m_translator(translator), m_dateFormat(dateFormat())
{
    setLocales();
}

void csvImportReader::setLocales()
{
    // Numbers are read in the user's locale, else with a point; never with
    // group separators. Made once a reading, not once a cell.
    m_local = QLocale();
    m_local.setNumberOptions(QLocale::RejectGroupSeparator);
    m_point = QLocale::c();
    m_point.setNumberOptions(QLocale::RejectGroupSeparator);
}

QString csvImportReader::translated(const QString &key) const
{
    return m_translator ? m_translator->translate(key) : key;
}

QString csvImportReader::unquote(QStringView cell, bool *hadQuote)
{
    if (!cell.contains(u'"'))
        return cell.toString();
    *hadQuote = true;
    if (cell.size() >= 2 && cell.startsWith(u'"') && cell.endsWith(u'"')) {
        QString inner = cell.mid(1, cell.size() - 2).toString();
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return cell.toString();
}

csvImportReader::Cell csvImportReader::convert(const omField *field, QStringView cell)
{
    switch (field->type) {
    case ftNumber: {
        bool ok = false;
        double number = m_local.toDouble(cell, &ok);
        if (!ok)
            number = m_point.toDouble(cell, &ok);
        if (!ok || number == 0)
            number = 0; // no "-0.00"
        const QString value = QString::number(number, 'f', static_cast<const omNumberField *>(field)->decimals);
        return {value, value};
    }
    case ftDate: {
        // Reading a date by its format is slow, and a file repeats its dates.
        const QString text = cell.toString();
        const auto known = m_dates.constFind(text);
        if (known != m_dates.constEnd())
            return known.value();
        const QDate date = QLocale().toDate(text, m_dateFormat);
        const Cell converted =
            date.isValid() ? Cell{QString::number(date.toJulianDay()), text} : Cell{QStringLiteral("0"), QString()};
        m_dates.insert(text, converted);
        return converted;
    }
    case ftSwitch: {
        // A variant's own text counts first: a variant may well be "1".
        const QStringList &variants = static_cast<const omRadioField *>(field)->variants;
        const QString text = cell.toString();
        const int variant = int(variants.indexOf(text));
        if (variant >= 0)
            return {QString::number(variant), text};
        bool whole = false;
        const int index = cell.toInt(&whole, 10);
        if (whole && index >= 0 && index < variants.size())
            return {QString::number(index), variants.at(index)};
        return {QStringLiteral("-1"), QString()};
    }
    default: { // ftString, ftObject: the data core takes a link's text as it is
        const QString text = cell.toString();
        return {text, text};
    }
    }
}

QString csvImportReader::lineError(int fileLine, QStringView line, QChar mark) const
{
    // A NUL is shown by its name: the message box would end the text there.
    const QString markText = mark == QChar(0) ? QStringLiteral("NUL") : QString(mark);
    const QString head =
        mark == u';' ? translated(QStringLiteral("Illegal&nbsp;character&nbsp;(&nbsp;<b>;</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1"))
                           .arg(fileLine)
                     : translated(QStringLiteral("Illegal&nbsp;character&nbsp;(&nbsp;<b>%1</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%2"))
                           .arg(markText, QString::number(fileLine));
    // The line is the file's text: shown as it stands, not read as markup.
    QStringList pieces = line.toString().split(mark);
    for (QString &piece : pieces)
        piece = piece.toHtmlEscaped();
    return head + translated(QStringLiteral(" - data will not be imported<br/>"))
           + pieces.join(mark == u';' ? QStringLiteral(";") : QLatin1String("<b>") + markText + QLatin1String("</b>"));
}

QList<QStringView> csvImportReader::splitLines(QStringView text)
{
    // LF, CR LF and a lone CR (old spreadsheet exports) each end a line.
    QList<QStringView> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The line break that ends the last line starts no line of its own.
    if (start < size || lines.isEmpty())
        lines << text.mid(start);
    return lines;
}

QString csvImportReader::shown(int row, int position) const
{
    if (row < 0 || row >= m_rows || position < 0 || position >= int(m_columnAt.size()))
        return QString();
    const int column = m_columnAt[size_t(position)];
    return column < 0 ? QString() : m_shown.at(row * int(m_columns.size()) + column);
}

void csvImportReader::read(QStringView text)
{
    m_header.clear();
    m_columns.clear();
    m_columnAt.clear();
    m_shown.clear();
    m_converted.clear();
    m_error.clear();
    m_rows = 0;
    m_dates.clear();
    m_dateFormat = dateFormat();
    setLocales();

    const QList<QStringView> lines = splitLines(text);
    // The request that carries the import ends at a NUL: a file holding one
    // would lose everything after it, so it is refused where it shows.
    if (lines.first().contains(QChar(0))) {
        m_error = lineError(1, lines.first(), QChar(0));
        return;
    }

    m_header = lines.first().toString().split(QLatin1Char(';'));
    QStringList names;
    for (int p = 0; p < m_header.size(); ++p) {
        const QString &name = m_header.at(p);
        const omField *field = omObject::fieldByName(m_object, name);
        int column = -1;
        if (!field)
            qDebug().noquote() << "field not found: " + QLatin1Char('"') + name + QLatin1Char('"');
        else if (!isImportableType(field->type))
            qDebug() << "field type cannot be imported: " << field->type;
        else {
            column = int(m_columns.size());
            m_columns.push_back({field, p});
            names << field->name;
        }
        m_columnAt.push_back(column);
    }
    if (m_columns.empty())
        return;

    m_converted = names.join(QLatin1Char(';')) + QLatin1Char('\n');
    m_converted.reserve(text.size() + text.size() / 4);
    const int width = int(m_header.size());
    m_shown.reserve(int(lines.size() - 1) * int(m_columns.size()));
    bool quoteSeen = false;
    for (int r = 0; r + 1 < lines.size(); ++r) {
        const QStringView line = lines.at(r + 1);
        if (line.contains(QChar(0))) {
            m_error = lineError(r + 2, line, QChar(0));
            break;
        }
        const QList<QStringView> cells = line.split(u';');
        if (cells.size() != width) {
            m_error = lineError(r + 2, line, u';');
            break;
        }
        const int rowStart = int(m_shown.size());
        const qsizetype convertedStart = m_converted.size();
        bool bar = false;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const Column &column = m_columns[c];
            const Cell cell = convert(column.field, unquote(cells.at(column.position), &quoteSeen));
            // The request protocol has no escape for "|": the data core refuses it.
            bar = bar || cell.value.contains(u'|');
            if (c)
                m_converted += QLatin1Char(';');
            m_converted += cell.value;
            m_shown << cell.shown;
        }
        if (bar) {
            m_shown.erase(m_shown.begin() + rowStart, m_shown.end());
            m_converted.truncate(convertedStart);
            m_error = lineError(r + 2, line, u'|');
            break;
        }
        m_converted += QLatin1Char('\n');
        ++m_rows;
    }
    if (quoteSeen)
        qDebug() << "dbl quote detected!";
}
