#include "csvImportReader.h"
#include "coreLog.h"
#include "EngineHost.h"
#include "TextLines.h"
#include "Translator.h"
#include "Types.h"
#include "WorkProgress.h"
#include "cmn.h"
#include "cutList.h"
#include "displayHelpers.h"
#include "importRefusal.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "protocolText.h"

#include <QDate>
#include <QDebug>
#include <QTextCodec>
#include <algorithm>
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

// The line (from 1) of the first bytes of a text that are not UTF-8; 0 when
// all are. No line break stands inside a UTF-8 sequence.
int firstUndecodedLine(QByteArrayView bytes)
{
    TextLines lines(bytes, TextLines::AnyBreak);
    QByteArrayView line;
    for (int number = 1; lines.next(&line); ++number)
        if (!line.isValidUtf8())
            return number;
    return 0;
}

// Walks the cells that a quote opens, read as a spreadsheet writes quotes:
// a cell may be quoted, a quote inside it doubled, its line breaks inside
// the quotes. `cell(open, close)` gets each one's opening and closing quote
// and returns false to stop; a cell the text never closes comes last, with
// close -1.
template <class Cell>
void quotedCells(QByteArrayView text, Cell cell)
{
    const char *data = text.data();
    const qsizetype size = text.size();
    auto nextQuote = [data, size](qsizetype from) {
        const void *found = from < size ? std::memchr(data + from, '"', size_t(size - from)) : nullptr;
        return found ? static_cast<const char *>(found) - data : qsizetype(-1);
    };
    for (qsizetype open = nextQuote(0); open >= 0;) {
        const char before = open > 0 ? data[open - 1] : ';';
        if (before != ';' && before != '\n' && before != '\r') {
            open = nextQuote(open + 1); // a quote inside a cell opens nothing
            continue;
        }
        qsizetype close = nextQuote(open + 1);
        while (close >= 0 && close + 1 < size && data[close + 1] == '"')
            close = nextQuote(close + 2);
        if (!cell(open, close) || close < 0)
            return;
        open = nextQuote(close + 1);
    }
}

bool holdsLineBreak(QByteArrayView text, qsizetype open, qsizetype close)
{
    const QByteArrayView cell = text.sliced(open, close - open);
    return cell.contains('\n') || cell.contains('\r');
}

// Where a quote opens a cell and is not closed before the text ends; -1
// for none. `lineBreak` gets where the first quoted cell holding a line
// break opens, -1 for none.
qsizetype unclosedQuote(QByteArrayView text, qsizetype *lineBreak = nullptr)
{
    if (lineBreak)
        *lineBreak = -1;
    qsizetype unclosed = -1;
    quotedCells(text, [&](qsizetype open, qsizetype close) {
        if (close < 0) {
            unclosed = open;
        } else if (lineBreak && *lineBreak < 0 && holdsLineBreak(text, open, close)) {
            *lineBreak = open;
        }
        return true;
    });
    return unclosed;
}

// Where the quoted cell opens that holds a line break and takes in some of
// the bytes from `from` to `to` (a line); -1 for none.
qsizetype quotedLineBreakOver(QByteArrayView text, qsizetype from, qsizetype to)
{
    qsizetype found = -1;
    quotedCells(text, [&](qsizetype open, qsizetype close) {
        if (open >= to || close < 0)
            return false;
        if (close >= from && holdsLineBreak(text, open, close))
            found = open;
        return found < 0;
    });
    return found;
}

// The line breaks from `from` to `to`, CR LF counted once.
int lineBreaksBetween(QByteArrayView text, qsizetype from, qsizetype to)
{
    int breaks = 0;
    for (qsizetype at = from; at < to; ++at)
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n')))
            ++breaks;
    return breaks;
}

}

csvImportReader::csvImportReader(const omObject *object, const Translator *translator, EngineHost *host)
    : m_object(object), m_translator(translator), m_host(host)
{
}

QByteArray csvImportReader::readableText(const QTextCodec *codec, const QByteArray &bytes, int *undecodedLine)
{
    if (undecodedLine)
        *undecodedLine = 0;
    // UTF-8 as the decoder would give it back: without a leading byte-order
    // mark, every invalid sequence replaced. A valid file needs neither.
    if (codec->mibEnum() == 106) {
        const bool mark = bytes.startsWith("\xEF\xBB\xBF");
        if (QByteArrayView(bytes).sliced(mark ? 3 : 0).isValidUtf8())
            return mark ? bytes.sliced(3) : bytes;
        if (undecodedLine)
            *undecodedLine = firstUndecodedLine(QByteArrayView(bytes).sliced(mark ? 3 : 0));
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

QString csvImportReader::translated(const QString &key) const
{
    return translate(m_translator, key);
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

QByteArrayView csvImportReader::cellValue(QByteArrayView cell, QByteArray &scratch) const
{
    if (m_cutCell < 0 || cell.data() != m_source.constData() + m_cutCell)
        return unquoted(cell, scratch);
    // The file ends inside this cell's quotes: it holds what came before.
    const QByteArrayView rest = cell.sliced(1);
    if (!rest.contains('"'))
        return rest;
    scratch = rest.toByteArray();
    scratch.replace("\"\"", "\"");
    return scratch;
}

// A plain decimal number ("-12.5", "007") whose value the field's decimal
// places can hold exactly within a double's 15 digits reads the same in
// every locale (the user's, and else the C locale's), and is written as its
// digits: the conversion through a double would give those very digits.
// Anything else goes the general way.
bool csvImportReader::appendNumber(const Column &column, QByteArrayView cell, QByteArray &out) const
{
    const int decimals = column.decimals;
    // A thousand would be read as one: such a cell counts as not converted.
    if (m_cells.groupedLikePoint(cell, decimals)) {
        out += QByteArray::number(0.0, 'f', decimals);
        return false;
    }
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
        return true;
    }
    double number = 0;
    const bool ok = m_cells.number(cell, decimals, &number);
    if (number == 0)
        number = 0; // no "-0.00"
    out += QString::number(number, 'f', decimals).toLatin1();
    return ok || cell.isEmpty();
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

csvImportReader::DateValue csvImportReader::dateValue(QByteArrayView cell) const
{
    DateValue value;
    const QDate date = m_cells.date(cell, &value.twoDigitYear);
    if (date.isValid())
        value.stored = QByteArray::number(date.toJulianDay());
    return value;
}

const csvImportReader::DateValue &csvImportReader::dateValueOf(QByteArrayView cell, bool cached, DateValue &uncached)
{
    if (!cached) {
        uncached = dateValue(cell);
        return uncached;
    }
    const std::string_view key(cell.data(), size_t(cell.size()));
    auto known = m_dateValues.find(key);
    if (known == m_dateValues.end())
        known = m_dateValues.emplace(key, dateValue(cell)).first;
    return known->second;
}

bool csvImportReader::appendConverted(const Column &column, QByteArrayView cell, bool cached, QByteArray &out,
                                      bool &twoDigitYear)
{
    twoDigitYear = false;
    switch (column.field->type) {
    case ftNumber:
        return appendNumber(column, cell, out);
    case ftDate: {
        DateValue uncached;
        const DateValue &value = dateValueOf(cell, cached, uncached);
        twoDigitYear = value.twoDigitYear;
        if (value.stored.isEmpty()) {
            out += '0'; // no date
            return cell.isEmpty();
        }
        out += value.stored;
        return true;
    }
    case ftSwitch: {
        const int index = switchIndex(column, cell);
        out += QByteArray::number(index);
        // "-1" is the stored form of no variant.
        return index >= 0 || cell.isEmpty() || cell == "-1";
    }
    default: { // ftString, ftObject: the data core takes a link's text as it is
        out.append(cell);
        // It reads a link to a number or a date as one to find the record.
        const omField *main = column.linkedMain;
        if (!main || cell.isEmpty())
            return true;
        if (main->type == ftNumber) {
            double number = 0;
            return m_cells.number(cell, static_cast<const omNumberField *>(main)->decimals, &number);
        }
        DateValue uncached;
        const DateValue &value = dateValueOf(cell, cached, uncached);
        twoDigitYear = value.twoDigitYear;
        return !value.stored.isEmpty();
    }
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
    m_unread.assign(m_columns.size(), Unread());
    m_twoDigitYears.assign(m_columns.size(), Unread());
    auto count = [](Unread &told, size_t row, QByteArrayView cell) {
        if (told.count++ == 0) {
            told.firstRow = int(row);
            told.firstCell = cell.toByteArray();
        }
    };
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
                cell = cellValue(cell, scratch);
                cached = cell.data() != scratch.constData();
            }
            if (c)
                text += ';';
            bool twoDigitYear = false;
            if (!appendConverted(column, cell, cached, text, twoDigitYear))
                count(m_unread[c], r, cell);
            if (twoDigitYear)
                count(m_twoDigitYears[c], r, cell);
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
    // Not through TextLines: its look for the next "\n" would run to the
    // end of a file of CR breaks for every row shown or imported.
    const char *data = text.constData();
    qsizetype end = start;
    while (end < text.size() && data[end] != '\n' && data[end] != '\r')
        ++end;
    return QByteArrayView(data + start, end - start);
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
    const QByteArrayView cell = cellValue(cellAt(lineAt(m_source, m_rowLine[size_t(row)]), position), scratch);
    switch (column.field->type) {
    case ftDate:
        return m_cells.date(cell).isValid() ? QString::fromUtf8(cell) : QString();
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

namespace {

// The one field whose name is `name` once both are trimmed of surrounding
// spaces ("Amount " for "Amount"); null for none, or for two.
const omField *fieldNamedTrimmed(const omObject *object, const QString &name)
{
    const QString trimmed = name.trimmed();
    const omField *found = nullptr;
    for (const omFieldPtr &field : object->fields) {
        if (field->name.trimmed() != trimmed)
            continue;
        if (found)
            return nullptr;
        found = field.get();
    }
    return found;
}

// A cell's text as the boxes show it: between quotes, cut after 60 characters.
QString quotedText(const QString &text)
{
    const QString shown = text.size() > 60 ? text.left(60) + QChar(0x2026) : text;
    return QLatin1Char('"') + shown.toHtmlEscaped() + QLatin1Char('"');
}

// A name as the boxes list it: between quotes, a long one by its start and
// its end, where the columns of a table differ.
QString quotedName(const QString &name)
{
    const QString shown = name.size() > 32 ? name.left(16) + QChar(0x2026) + name.right(15) : name;
    return QLatin1Char('"') + shown.toHtmlEscaped() + QLatin1Char('"');
}

// What a box lists at most, so that it fits the screen.
constexpr int listedNames = 20, listedColumns = 8;

// A row of a spreadsheet's blank line: every cell empty, "" as well.
bool isBlank(const std::vector<QByteArrayView> &cells, bool quote)
{
    for (const QByteArrayView cell : cells)
        if (!cell.isEmpty() && !(quote && cell == "\"\""))
            return false;
    return true;
}

}

int csvImportReader::fileLine(int row) const
{
    const auto blanks = std::upper_bound(m_blankBefore.begin(), m_blankBefore.end(), row);
    return row + 2 + int(blanks - m_blankBefore.begin());
}

QString csvImportReader::undecodedReport() const
{
    return translated(QStringLiteral("The file is not valid UTF-8, the encoding chosen: line %1 holds bytes that UTF-8 "
                                     "cannot read, stored as %2. Choose the file's encoding in the list of encodings."))
        .arg(QString::number(m_undecodedLine), quotedText(QString(QChar::ReplacementCharacter)));
}

QString csvImportReader::unreadReport() const
{
    QString text;
    auto addPart = [&text](const QString &part) {
        if (!text.isEmpty())
            text += QLatin1String("<br/><br/>");
        text += part;
    };
    auto columnName = [this](const Column &column) {
        return QLatin1String("<b>") + m_header.at(column.position).toHtmlEscaped() + QLatin1String("</b>");
    };
    if (m_undecodedLine > 0)
        addPart(undecodedReport());
    if (m_openQuoteLine > 0)
        addPart(translated(QStringLiteral("A quote opened in line %1 is not closed before the end of the file: the "
                                          "file may be cut off, its last cell incomplete."))
                    .arg(m_openQuoteLine));
    if (m_lineBreakLine > 0)
        addPart(translated(QStringLiteral("A quoted cell that begins in line %1 holds a line break: the import reads "
                                          "each of its lines as a record of its own."))
                    .arg(m_lineBreakLine));
    QStringList told;
    for (size_t c = 0; c < m_unread.size() && c < m_columns.size(); ++c) {
        const Unread &unread = m_unread[c];
        if (unread.count == 0)
            continue;
        const Column &column = m_columns[c];
        const omField *kind = column.linkedMain ? column.linkedMain : column.field;
        QString expected;
        switch (kind->type) {
        case ftNumber: {
            QLocale local = m_cells.locale();
            local.setNumberOptions(QLocale::OmitGroupSeparator);
            const QString point = QStringLiteral("1234.5");
            const QString own = local.toString(1234.5, 'f', 1);
            expected = own == point ? translated(QStringLiteral("a number such as %1")).arg(point)
                                    : translated(QStringLiteral("a number such as %1 or %2")).arg(point, own);
            break;
        }
        case ftDate:
            expected = translated(QStringLiteral("a date such as %1"))
                           .arg(m_cells.locale().toString(QDate(1999, 12, 31), m_cells.dateFormat()).toHtmlEscaped());
            break;
        default: {
            QStringList variants;
            for (const QString &variant : static_cast<const omRadioField *>(column.field)->variants)
                variants << quotedText(variant);
            expected = translated(QStringLiteral("one of the variants %1")).arg(cutList(m_translator, variants));
            break;
        }
        }
        told << translated(QStringLiteral("%1: cells that could not be read: %2; the first in line %3: %4. Expected: %5."))
                    .arg(columnName(column), QString::number(unread.count), QString::number(fileLine(unread.firstRow)),
                         quotedText(QString::fromUtf8(unread.firstCell)), expected);
    }
    if (!told.isEmpty())
        addPart(translated(QStringLiteral("Some cells of the file could not be read:")) + QLatin1String("<br/>")
                + cutList(m_translator, told, QStringLiteral("<br/>"), listedColumns) + QLatin1String("<br/>")
                + translated(QStringLiteral("Import anyway stores a number that could not be read as 0, a date as no "
                                            "date and a switch as no variant.")));
    // The century of a two-digit year is a guess: said every time.
    QStringList guessed;
    for (size_t c = 0; c < m_twoDigitYears.size() && c < m_columns.size(); ++c) {
        const Unread &years = m_twoDigitYears[c];
        if (years.count == 0)
            continue;
        const QString read = m_cells.locale().toString(m_cells.date(years.firstCell), m_cells.dateFormat());
        guessed << translated(QStringLiteral("%1: dates with a two-digit year: %2; the first in line %3: %4, read as %5."))
                       .arg(columnName(m_columns[c]), QString::number(years.count),
                            QString::number(fileLine(years.firstRow)), quotedText(QString::fromUtf8(years.firstCell)),
                            read.toHtmlEscaped());
    }
    if (!guessed.isEmpty())
        addPart(translated(QStringLiteral("Dates with a two-digit year are read as 1930–2029: the century is not in "
                                          "the file."))
                + QLatin1String("<br/>") + cutList(m_translator, guessed, QStringLiteral("<br/>"), listedColumns)
                + QLatin1String("<br/>")
                + translated(QStringLiteral("To keep the century, give the dates a format with a four-digit year in the "
                                            "spreadsheet and save the file again.")));
    if (!m_unmatched.isEmpty() && !m_columns.empty()) {
        QStringList names;
        for (const QString &name : m_unmatched)
            names << quotedName(name);
        addPart(translated(QStringLiteral("Header names that match no field (their columns are not imported): %1"))
                    .arg(cutList(m_translator, names, QStringLiteral(", "), listedNames)));
    }
    return text;
}

QString csvImportReader::noFieldReport() const
{
    if (!m_columns.empty())
        return QString();
    QStringList read;
    for (const QString &name : m_header)
        if (!name.trimmed().isEmpty())
            read << quotedName(name);
    QStringList expected;
    for (const omFieldPtr &field : m_object->fields)
        if (isImportableType(field->type))
            expected << quotedName(field->name);
    QString text = translated(QStringLiteral("No name in the first line of the file is that of a field of %1 that can "
                                             "be imported: nothing can be imported."))
                       .arg(QLatin1String("<b>") + m_object->name.toHtmlEscaped() + QLatin1String("</b>"))
                   + QLatin1String("<br/>")
                   + translated(QStringLiteral("Names read: %1"))
                         .arg(read.isEmpty() ? translated(QStringLiteral("none")) : cutList(m_translator, read))
                   + QLatin1String("<br/>")
                   + translated(QStringLiteral("Fields expected: %1")).arg(cutList(m_translator, expected));
    // Names in another encoding read as UTF-8 match nothing.
    if (m_undecodedLine > 0)
        text += QLatin1String("<br/><br/>") + undecodedReport();
    return text;
}

void csvImportReader::read(const QByteArray &text)
{
    m_header.clear();
    m_columns.clear();
    m_columnAt.clear();
    m_namesLine.clear();
    m_rows = 0;
    m_blankRows = 0;
    m_blankBefore.clear();
    m_unmatched.clear();
    m_unread.clear();
    m_twoDigitYears.clear();
    m_openQuoteLine = 0;
    m_lineBreakLine = 0;
    m_cutCell = -1;
    m_rowLine.clear();
    m_dateValues.clear();
    m_error.clear();
    m_cells = csvCellReader();
    m_source = text;

    const char *data = m_source.constData();
    const qsizetype size = m_source.size();
    // The request that carries the import ends at a NUL: a file holding one
    // would lose everything after it, so it is refused where it shows.
    const bool hasNul = size > 0 && std::memchr(data, 0, size_t(size)) != nullptr;
    TextLines lines(m_source, TextLines::AnyBreak);
    QByteArrayView headerLine;
    lines.next(&headerLine);
    // A NUL is the mark of a file in UTF-16 read in another encoding.
    auto nulRefusal = [this](int fileLine, QByteArrayView line) {
        return importRefusal(m_translator, fileLine, line, '\0') + QLatin1String("<br/><br/>")
               + translated(QStringLiteral("A file holding NUL characters is usually written in UTF-16: choose the "
                                           "file's encoding in the list of encodings."));
    };
    if (hasNul && headerLine.contains('\0')) {
        m_error = nulRefusal(1, headerLine);
        return;
    }

    // Header names are unquoted as the cells are: a field's name holds no
    // double quote, so nothing that matched unquoted stops matching.
    std::vector<QByteArrayView> headerCells;
    splitBytes(headerLine, ';', headerCells);
    QByteArray scratch;
    for (const QByteArrayView name : headerCells)
        m_header << QString::fromUtf8(unquoted(name, scratch));
    // A field gets one column: the one that names it exactly, else the
    // first that names it once trimmed. Another column naming it goes
    // nowhere, and is told as a name of no field.
    std::vector<const omField *> fieldAt(size_t(m_header.size()), nullptr);
    std::vector<const omField *> taken;
    for (int exact = 1; exact >= 0; --exact) {
        for (int p = 0; p < m_header.size(); ++p) {
            const QString &name = m_header.at(p);
            if (fieldAt[size_t(p)] || name.trimmed().isEmpty())
                continue;
            const omField *field = exact ? omObject::fieldByName(m_object, name) : fieldNamedTrimmed(m_object, name);
            if (field && std::find(taken.begin(), taken.end(), field) == taken.end()) {
                fieldAt[size_t(p)] = field;
                taken.push_back(field);
            }
        }
    }
    QStringList names;
    for (int p = 0; p < m_header.size(); ++p) {
        const QString &name = m_header.at(p);
        const omField *field = fieldAt[size_t(p)];
        int column = -1;
        if (!field) {
            // An empty name (a spreadsheet's trailing ";") is no column.
            if (!name.trimmed().isEmpty())
                m_unmatched << name;
        }
        else if (!isImportableType(field->type))
            qCDebug(lcCore) << "field type cannot be imported: " << field->type;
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
            if (field->type == ftObject && m_host) {
                const omObject *linked =
                    m_host->objectById(static_cast<const omObjLinkField *>(field)->sourceObjectId);
                const omField *main = linked ? omObject::fieldById(linked, linked->mainFieldId()) : nullptr;
                if (main && (main->type == ftNumber || main->type == ftDate))
                    imported.linkedMain = main;
            }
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
        const int fileLine = m_rows + m_blankRows + 2;
        if (hasNul && line.contains('\0')) {
            m_error = nulRefusal(fileLine, line);
            break;
        }
        splitBytes(line, ';', cells);
        const bool quote = line.contains('"');
        // An empty line is a blank row in a file of any width: a bank's
        // export ends with one.
        if (line.isEmpty() || (cells.size() == width && isBlank(cells, quote))) {
            m_blankBefore.push_back(m_rows);
            ++m_blankRows;
            continue;
        }
        if (cells.size() != width) {
            // The usual cause in a file of several columns: a spreadsheet's
            // cell of several lines, each of which is read as a row.
            const qsizetype cellOpen = quotedLineBreakOver(m_source, start, start + line.size());
            m_error = cellOpen < 0 ? importRefusal(m_translator, fileLine, line, ';')
                                   : lineBreakRefusal(m_translator, fileLine,
                                                      fileLine - lineBreaksBetween(m_source, cellOpen, start), line);
            break;
        }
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
        qCDebug(lcCore) << "dbl quote detected!";
    // A quote never closed is the one sign of a file cut off: in the last
    // row, inside the cell it opens.
    // The lines are the rows: a quoted cell holding a line break is read
    // as rows of its own, which is told.
    qsizetype lineBreak = -1;
    qsizetype open = m_error.isEmpty() ? unclosedQuote(m_source, &lineBreak) : -1;
    auto rowOf = [this](qsizetype at) {
        return int(std::upper_bound(m_rowLine.begin(), m_rowLine.end(), at) - m_rowLine.begin()) - 1;
    };
    auto lineOf = [this, &rowOf](qsizetype at) {
        const int row = rowOf(at);
        return row < 0 ? 1 : fileLine(row);
    };
    if (lineBreak >= 0)
        m_lineBreakLine = lineOf(lineBreak);
    // A stray quote opening an earlier cell takes the cut cell's quote for
    // its closing one: the last row is looked at on its own too.
    if (open < 0 && m_error.isEmpty() && m_rows > 0) {
        const qsizetype start = m_rowLine.back();
        const qsizetype inLast = unclosedQuote(lineAt(m_source, start));
        if (inLast >= 0)
            open = start + inLast;
    }
    if (open >= 0) {
        const int row = rowOf(open);
        m_openQuoteLine = row < 0 ? 1 : fileLine(row);
        if (row >= 0 && row == m_rows - 1)
            m_cutCell = open;
    }
}
