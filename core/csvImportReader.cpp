#include "csvImportReader.h"
#include "TextLines.h"
#include "Translator.h"
#include "Types.h"
#include "WorkProgress.h"
#include "cmn.h"
#include "displayHelpers.h"
#include "importRefusal.h"
#include "omNumberField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "protocolText.h"

#include <QDate>
#include <QDebug>
#include <QTextCodec>
#include <cstring>
#include <memory>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where a piece of the bytes that starts at `from` ends: after the last
// line break (as the codec writes it, at a whole code unit from the start)
// within a megabyte, else after the first one beyond, else at the end.
qsizetype pieceEnd(QByteArrayView bytes, qsizetype from, QByteArrayView lineBreak)
{
    constexpr qsizetype piece = 1 << 20;
    const qsizetype unit = lineBreak.size();
    const qsizetype limit = from + piece;
    if (limit >= bytes.size())
        return bytes.size();
    qsizetype last = -1;
    for (qsizetype at = bytes.indexOf(lineBreak, from); at >= 0; at = bytes.indexOf(lineBreak, at + 1)) {
        if (at % unit != 0)
            continue;
        if (at + unit > limit && last >= 0)
            break;
        last = at + unit;
        if (last > limit)
            break;
    }
    return last < 0 ? bytes.size() : last;
}

}

csvImportReader::csvImportReader(const omObject *object, const Translator *translator)
    : m_object(object), m_translator(translator), m_dateFormat(dateFormat())
{
    setLocales();
}

QByteArray csvImportReader::readableText(const QTextCodec *codec, const QByteArray &bytes)
{
    // UTF-8 as the decoder would give it back: without a leading byte-order
    // mark, every invalid sequence replaced. A valid file needs neither.
    if (codec->mibEnum() == 106) {
        const bool mark = bytes.startsWith("\xEF\xBB\xBF");
        if (QByteArrayView(bytes).sliced(mark ? 3 : 0).isValidUtf8())
            return mark ? bytes.sliced(3) : bytes;
    }
    // A piece at a time: the text as UTF-16 would be twice a one-byte file.
    // A piece ends after a line break as the codec writes it, so that no
    // sequence is cut: Qt's UTF-8 decoder, carrying a cut bad sequence over,
    // drops the byte after it.
    std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    const QByteArray lineBreak = encoder->fromUnicode(QStringLiteral("\n"));
    if (lineBreak.isEmpty())
        return codec->toUnicode(bytes).toUtf8();
    std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    QByteArray text;
    // Room for a one-byte file of letters beyond ASCII; a longer text grows it.
    text.reserve(bytes.size() + bytes.size() / 2 + 16);
    for (qsizetype done = 0, end = 0; done < bytes.size(); done = end) {
        end = pieceEnd(bytes, done, lineBreak);
        text += decoder->toUnicode(bytes.constData() + done, int(end - done)).toUtf8();
    }
    return text;
}

void csvImportReader::setLocales()
{
    // Numbers are read in the user's locale, else with a point; never with
    // group separators. Made once a reading, not once a cell.
    m_local = QLocale();
    m_local.setNumberOptions(QLocale::RejectGroupSeparator);
    m_point = QLocale::c();
    m_point.setNumberOptions(QLocale::RejectGroupSeparator);
    m_dates = QLocale();
}

QString csvImportReader::translated(const QString &key) const
{
    return m_translator ? m_translator->translate(key) : key;
}

QByteArrayView csvImportReader::unquoted(QByteArrayView cell, QByteArray &scratch)
{
    if (cell.size() < 2 || !cell.startsWith('"') || !cell.endsWith('"'))
        return cell;
    const QByteArrayView inner = cell.sliced(1, cell.size() - 2);
    if (!inner.contains('"'))
        return inner;
    scratch = inner.toByteArray();
    scratch.replace("\"\"", "\"");
    return scratch;
}

// A plain decimal number ("-12.5", "007") whose value the field's decimal
// places can hold exactly within a double's 15 digits reads the same in
// every locale (the user's, and else the C locale's), and is written as its
// digits: the conversion through a double would give those very digits.
// Anything else goes the general way.
void csvImportReader::appendNumber(const Column &column, QByteArrayView cell, QByteArray &out) const
{
    const int decimals = column.decimals;
    const qsizetype n = cell.size();
    qsizetype p = n > 0 && cell[0] == '-' ? 1 : 0;
    qsizetype intStart = p;
    while (p < n && isDigit(cell[p]))
        ++p;
    const qsizetype intEnd = p;
    qsizetype fracStart = p, fracEnd = p;
    if (p < n && cell[p] == '.') {
        fracStart = ++p;
        while (p < n && isDigit(cell[p]))
            ++p;
        fracEnd = p;
    }
    while (intStart + 1 < intEnd && cell[intStart] == '0')
        ++intStart;
    const qsizetype fracDigits = fracEnd - fracStart;
    const bool plain = p == n && intEnd > intStart && (fracStart == intEnd || fracDigits > 0) && decimals >= 0
                       && fracDigits <= decimals && (intEnd - intStart) + decimals <= 15;
    if (plain) {
        bool zero = intEnd - intStart == 1 && cell[intStart] == '0';
        for (qsizetype i = fracStart; zero && i < fracEnd; ++i)
            zero = cell[i] == '0';
        if (cell[0] == '-' && !zero) // no "-0.00"
            out += '-';
        out.append(cell.sliced(intStart, intEnd - intStart));
        if (decimals > 0) {
            out += '.';
            out.append(cell.sliced(fracStart, fracDigits));
            out.append(decimals - fracDigits, '0');
        }
        return;
    }
    const QString text = QString::fromUtf8(cell);
    bool ok = false;
    double number = m_local.toDouble(text, &ok);
    if (!ok)
        number = m_point.toDouble(text, &ok);
    if (!ok || number == 0)
        number = 0; // no "-0.00"
    out += QString::number(number, 'f', decimals).toLatin1();
}

int csvImportReader::switchIndex(const Column &column, QByteArrayView cell)
{
    // A variant's own text counts first: a variant may well be "1".
    for (int i = 0; i < column.variants.size(); ++i) {
        if (cell == QByteArrayView(column.variants.at(i)))
            return i;
    }
    bool whole = false;
    const int index = QString::fromUtf8(cell).toInt(&whole, 10);
    return whole && index >= 0 && index < column.variants.size() ? index : -1;
}

QByteArray csvImportReader::dateValue(QByteArrayView cell) const
{
    const QDate date = m_dates.toDate(QString::fromUtf8(cell), m_dateFormat);
    return date.isValid() ? QByteArray::number(date.toJulianDay()) : QByteArray("0");
}

void csvImportReader::appendConverted(const Column &column, QByteArrayView cell, bool cached, QByteArray &out)
{
    switch (column.field->type) {
    case ftNumber:
        appendNumber(column, cell, out);
        break;
    case ftDate: {
        if (!cached) {
            out += dateValue(cell);
            break;
        }
        const std::string_view key(cell.data(), size_t(cell.size()));
        auto known = m_dateValues.find(key);
        if (known == m_dateValues.end())
            known = m_dateValues.emplace(key, dateValue(cell)).first;
        out += known->second;
        break;
    }
    case ftSwitch:
        out += QByteArray::number(switchIndex(column, cell));
        break;
    default: // ftString, ftObject: the data core takes a link's text as it is
        out.append(cell);
        break;
    }
}

QByteArray csvImportReader::importText(bool replace, WorkProgress &work, const QByteArray &prefix)
{
    QByteArray text = prefix;
    // Room for what the rows may grow to; pages never written cost nothing.
    if (!m_columns.empty())
        text.reserve(prefix.size() + m_source.size() + m_source.size() / 8 + 64);
    text += replace ? QByteArrayLiteral("1\n") : QByteArrayLiteral("0\n");
    if (m_columns.empty())
        return text;
    text += m_namesLine;
    std::vector<QByteArrayView> cells;
    QByteArray scratch;
    for (size_t r = 0; r < m_rowLine.size(); ++r) {
        if ((r & 255) == 0)
            work.keepPainting();
        // The reading checked the line: it has a cell for every header name.
        splitBytes(lineAt(m_source, m_rowLine[r]), ';', cells);
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const Column &column = m_columns[c];
            QByteArrayView cell = cells[size_t(column.position)];
            bool cached = true;
            if (cell.contains('"')) {
                cell = unquoted(cell, scratch);
                cached = cell.data() != scratch.constData();
            }
            if (c)
                text += ';';
            appendConverted(column, cell, cached, text);
        }
        text += '\n';
    }
    return text;
}

void csvImportReader::release()
{
    m_dateValues.clear(); // its keys view the text
    m_source = QByteArray();
    m_rowLine = std::vector<qsizetype>();
}

QByteArrayView csvImportReader::lineAt(const QByteArray &text, qsizetype start)
{
    QByteArrayView line;
    TextLines(text, TextLines::AnyBreak, start).next(&line);
    return line;
}

QByteArrayView csvImportReader::cellAt(QByteArrayView line, int position)
{
    qsizetype start = 0;
    for (int p = 0; p < position; ++p) {
        const qsizetype semicolon = line.indexOf(';', start);
        if (semicolon < 0)
            return QByteArrayView();
        start = semicolon + 1;
    }
    const qsizetype end = line.indexOf(';', start);
    return line.sliced(start, (end < 0 ? line.size() : end) - start);
}

QString csvImportReader::shown(int row, int position) const
{
    if (row < 0 || size_t(row) >= m_rowLine.size() || position < 0 || position >= int(m_columnAt.size()))
        return QString();
    const int c = m_columnAt[size_t(position)];
    if (c < 0)
        return QString();
    const Column &column = m_columns[size_t(c)];
    QByteArray scratch;
    const QByteArrayView cell = unquoted(cellAt(lineAt(m_source, m_rowLine[size_t(row)]), position), scratch);
    switch (column.field->type) {
    case ftDate:
        return m_dates.toDate(QString::fromUtf8(cell), m_dateFormat).isValid() ? QString::fromUtf8(cell) : QString();
    case ftSwitch: {
        const int index = switchIndex(column, cell);
        return index >= 0 ? static_cast<const omRadioField *>(column.field)->variants.at(index) : QString();
    }
    case ftNumber: {
        QByteArray number;
        appendNumber(column, cell, number);
        return QString::fromLatin1(number);
    }
    default:
        return QString::fromUtf8(cell);
    }
}

void csvImportReader::read(const QByteArray &text)
{
    m_header.clear();
    m_columns.clear();
    m_columnAt.clear();
    m_namesLine.clear();
    m_rows = 0;
    m_rowLine.clear();
    m_dateValues.clear();
    m_error.clear();
    m_dateFormat = dateFormat();
    setLocales();
    m_source = text;

    const char *data = m_source.constData();
    const qsizetype size = m_source.size();
    // The request that carries the import ends at a NUL: a file holding one
    // would lose everything after it, so it is refused where it shows.
    const bool hasNul = size > 0 && std::memchr(data, 0, size_t(size)) != nullptr;
    TextLines lines(m_source, TextLines::AnyBreak);
    QByteArrayView headerLine;
    lines.next(&headerLine);
    if (hasNul && headerLine.contains('\0')) {
        m_error = importRefusal(m_translator, 1, headerLine, '\0');
        return;
    }

    m_header = QString::fromUtf8(headerLine).split(QLatin1Char(';'));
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
            Column imported;
            imported.field = field;
            imported.position = p;
            if (field->type == ftNumber)
                imported.decimals = static_cast<const omNumberField *>(field)->decimals;
            if (field->type == ftSwitch)
                for (const QString &variant : static_cast<const omRadioField *>(field)->variants)
                    imported.variants << variant.toUtf8();
            m_columns.push_back(imported);
            names << field->name;
        }
        m_columnAt.push_back(column);
    }
    if (m_columns.empty())
        return;

    m_namesLine = names.join(QLatin1Char(';')).toUtf8() + '\n';
    qsizetype breaks = 0;
    for (const char *p = data, *end = data + size; (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))));
         ++p)
        ++breaks;
    m_rowLine.reserve(size_t(breaks) + 1);
    const size_t width = size_t(m_header.size());
    std::vector<QByteArrayView> cells;
    bool quoteSeen = false;
    QByteArrayView line;
    for (qsizetype start = lines.position(); lines.next(&line); start = lines.position()) {
        const int fileLine = rowCount() + 2;
        if (hasNul && line.contains('\0')) {
            m_error = importRefusal(m_translator, fileLine, line, '\0');
            break;
        }
        splitBytes(line, ';', cells);
        if (cells.size() != width) {
            m_error = importRefusal(m_translator, fileLine, line, ';');
            break;
        }
        const bool quote = line.contains('"');
        const bool bar = line.contains('|');
        bool barInValue = false;
        for (const Column &column : m_columns) {
            const QByteArrayView cell = cells[size_t(column.position)];
            quoteSeen = quoteSeen || (quote && cell.contains('"'));
            // The request protocol has no escape for "|": the data core
            // refuses it. Unquoting keeps or drops no bar.
            if (bar && (column.field->type == ftString || column.field->type == ftObject))
                barInValue = barInValue || cell.contains('|');
        }
        if (barInValue) {
            m_error = importRefusal(m_translator, fileLine, line, '|');
            break;
        }
        m_rowLine.push_back(start);
        ++m_rows;
    }
    if (quoteSeen)
        qDebug() << "dbl quote detected!";
}
