#include "HtmlTemplateFill.h"

#include "TextFunc.h"
#include "Translator.h"
#include "exportCodec.h"
#include "htmlEscape.h"
#include "templateFunctions.h"

#include <QDate>
#include <QList>
#include <QTextCodec>

#include <functional>
#include <vector>
#include <optional>

namespace {

// The page as the passes see it: one text, and the ranges of it that are
// field values or function results. Those are never searched for names or
// ")", so a value holding "Lower(" or ")" shows as it is.
struct Range
{
    qsizetype begin;
    qsizetype end;
};

struct Page
{
    QString text;
    QList<Range> opaque; // sorted, not overlapping, none empty
};

// Appending with room to grow in doubling steps: a page is built from many
// thousand pieces, and each move of a megabyte-sized buffer costs.
template<typename Text, typename Char>
void appendGrowing(Text &out, const Char *data, qsizetype size)
{
    if (out.capacity() < out.size() + size)
        out.reserve(qMax(2 * out.capacity(), out.size() + size));
    out.append(data, size);
}

void appendText(QString &out, QStringView piece)
{
    appendGrowing(out, piece.data(), piece.size());
}

void appendBytes(QByteArray &out, const QByteArray &bytes)
{
    appendGrowing(out, bytes.constData(), bytes.size());
}

using TokenLookup = std::function<const QString *(const QString &token)>;

// Calls put for the text between tokens and for each token's replacement, in
// text order. A token is "[" up to a "]" whose text the lookup knows, as
// written or in its escaped form; the first such "]" wins.
template<typename Emit>
void scanTokens(const QString &text, qsizetype longest, const TokenLookup &lookup, Emit put)
{
    qsizetype copied = 0;
    qsizetype open = text.indexOf(QLatin1Char('['));
    while (open >= 0) {
        qsizetype next = open + 1;
        for (qsizetype close = text.indexOf(QLatin1Char(']'), open + 1); close > 0 && close - open < longest;
             close = text.indexOf(QLatin1Char(']'), close + 1)) {
            const QString token = text.mid(open, close - open + 1);
            const QString *value = lookup(token);
            if (!value && token.contains(QLatin1Char('&')))
                value = lookup(htmlUnescape(token));
            if (value) {
                put(QStringView(text).mid(copied, open - copied), false);
                put(QStringView(*value), true);
                copied = next = close + 1;
                break;
            }
        }
        open = text.indexOf(QLatin1Char('['), next);
    }
    put(QStringView(text).mid(copied), false);
}

// The length of the longest token a table can give, escaped form included:
// a markup character may come as "&apos;", a character beyond ASCII as a
// character reference of up to ten.
qsizetype longestToken(const QList<QString> &tokens)
{
    qsizetype longest = 0;
    for (const QString &token : tokens) {
        qsizetype size = 0;
        for (const char32_t c : token.toUcs4()) {
            if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
                size += 6;
            else if (c < 0x80)
                size += 1;
            else
                size += qMax(QByteArray::number(uint(c)).size() + 3, QByteArray::number(uint(c), 16).size() + 4);
        }
        longest = qMax(longest, size);
    }
    return longest;
}

QString expandConstants(const QString &text, const QHash<QString, QString> &constants)
{
    if (constants.isEmpty())
        return text;
    QList<QString> tokens;
    for (auto it = constants.constBegin(); it != constants.constEnd(); ++it)
        tokens.append(QLatin1Char('[') + it.key() + QLatin1Char(']'));
    const TokenLookup lookup = [&constants](const QString &token) -> const QString * {
        const auto it = constants.constFind(token.mid(1, token.size() - 2));
        return it == constants.constEnd() ? nullptr : &it.value();
    };
    // A copy only when the text has a constant.
    QString out;
    QStringView before;
    bool found = false;
    scanTokens(text, longestToken(tokens), lookup, [&](QStringView piece, bool constant) {
        if (!found && !constant) {
            before = piece;
            return;
        }
        if (!found) {
            found = true;
            out.reserve(text.size() + text.size() / 8);
            appendText(out, before);
        }
        appendText(out, piece);
    });
    return found ? out : text;
}

Page fillFields(const QString &text, const QHash<QString, QString> &values)
{
    Page page;
    page.text.reserve(text.size() + text.size() / 4);
    const TokenLookup lookup = [&values](const QString &token) -> const QString * {
        const auto it = values.constFind(token);
        return it == values.constEnd() ? nullptr : &it.value();
    };
    scanTokens(text, longestToken(values.keys()), lookup, [&page](QStringView piece, bool opaque) {
        if (opaque && !piece.isEmpty())
            page.opaque.append({page.text.size(), page.text.size() + piece.size()});
        appendText(page.text, piece);
    });
    return page;
}

enum class Function { Words, DatePart, Lower, LongDate, DateInwords };

struct Pass
{
    Function function;
    QString name;      // with "("
    QString capital;   // a call written exactly so gets a capital first letter
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    TextFunc::WordsMode mode = TextFunc::wmWords;
};

class Filler
{
public:
    explicit Filler(const TemplateContext &context) : context(context), words(context.translator) {}

    QList<Pass> passes() const;
    // One pass over the whole page into out (its buffers reused); false,
    // with out unspecified, when the page has no call of the pass.
    bool run(const Page &in, const Pass &pass, Page &out) const;

private:
    // The result of one call; none when it stays as written.
    std::optional<QString> evaluate(const Pass &pass, const QString &argument, QStringView call) const;
    QString T(const char *key) const
    {
        return translate(context.translator, QLatin1String(key));
    }

    const TemplateContext &context;
    TextFunc words;
};

QList<Pass> Filler::passes() const
{
    const auto name = [this](const char *key) { return T(key) + QLatin1Char('('); };
    QList<Pass> list = {
        {Function::Words, name("inwordsSeniorJunior"), name("InwordsSeniorJunior"), Qt::CaseInsensitive,
         TextFunc::wmWordsSeniorJunior},
        {Function::Words, name("inwordsSeniorJun"), name("InwordsSeniorJun"), Qt::CaseInsensitive,
         TextFunc::wmWordsSeniorJun},
        {Function::Words, name("Inwords"), name("Inwords"), Qt::CaseInsensitive, TextFunc::wmWords},
        {Function::Words, name("inwordsW"), name("InwordsW"), Qt::CaseInsensitive, TextFunc::wmWordsFeminine},
        {Function::Words, name("SenJun"), QString(), Qt::CaseInsensitive, TextFunc::wmSenJun},
        {Function::Words, name("Groups"), QString(), Qt::CaseInsensitive, TextFunc::wmGroups},
    };
    for (const char *fixed : {"Day(", "MonthNumber(", "Month(", "month(", "Year("})
        list.append({Function::DatePart, QLatin1String(fixed), QString(), Qt::CaseSensitive});
    list.append({Function::Lower, name("Lower"), QString()});
    list.append({Function::LongDate, name("LongDate"), QString()});
    if (context.translator && context.translator->language == QLatin1String("Russian"))
        list.append({Function::DateInwords, name("DateInwords"), QString()});
    return list;
}

std::optional<QString> Filler::evaluate(const Pass &pass, const QString &argument, QStringView call) const
{
    switch (pass.function) {
    case Function::Words: {
        const bool capital = !pass.capital.isEmpty() && call.startsWith(pass.capital);
        return htmlEscape(words.numberToWords(pass.mode, argument, capital));
    }
    case Function::Lower:
        // The argument is page text already: escaped values, the author's markup.
        return lowerFirst(argument);
    case Function::DatePart:
    case Function::LongDate:
    case Function::DateInwords: {
        const QDate date = QDate::fromString(argument, context.dateFormat);
        if (!date.isValid())
            return std::nullopt;
        QString text;
        if (pass.function == Function::DatePart)
            text = datePartText(pass.name, date, words);
        else
            text = words.dateToText(argument, context.dateFormat, pass.function == Function::DateInwords);
        return htmlEscape(text);
    }
    }
    return std::nullopt;
}

bool Filler::run(const Page &in, const Pass &pass, Page &out) const
{
    const qsizetype nameSize = pass.name.size();
    const QList<Range> &opaque = in.opaque;
    qsizetype copied = 0;    // in.text before this is in out
    qsizetype copiedRange = 0; // in.opaque before this is in out, or consumed by a call
    qsizetype range = 0;     // the first range that does not end before the search position

    const auto copyUpTo = [&](qsizetype end) {
        const qsizetype shift = out.text.size() - copied;
        for (; copiedRange < opaque.size() && opaque.at(copiedRange).begin < end; ++copiedRange) {
            if (opaque.at(copiedRange).begin >= copied)
                out.opaque.append({opaque.at(copiedRange).begin + shift, opaque.at(copiedRange).end + shift});
        }
        appendText(out.text, QStringView(in.text).mid(copied, end - copied));
        copied = end;
    };

    // Every name ends with its "(": the "(" of the text are few and found
    // fast, and only at them is the name compared.
    const QStringView name(pass.name);
    qsizetype position = 0;
    bool changed = false;
    for (;;) {
        const qsizetype paren = in.text.indexOf(QLatin1Char('('), position + nameSize - 1);
        if (paren < 0)
            break;
        const qsizetype found = paren - nameSize + 1;
        if (QStringView(in.text).mid(found, nameSize).compare(name, pass.cs) != 0) {
            position = found + 1;
            continue;
        }
        while (range < opaque.size() && opaque.at(range).end <= found)
            ++range;
        if (range < opaque.size() && opaque.at(range).begin < found + nameSize) {
            // Inside a value, or running into one.
            position = opaque.at(range).begin <= found ? opaque.at(range).end : found + 1;
            continue;
        }
        // Only a whole name: not the end of "DateInwords(" for "Inwords(".
        const bool afterValue = range > 0 && opaque.at(range - 1).end == found;
        if (found > 0 && !afterValue && in.text.at(found - 1).isLetterOrNumber()) {
            position = found + 1;
            continue;
        }
        // The argument runs to the first ")" outside values and results.
        qsizetype close = found + nameSize;
        qsizetype r = range;
        for (;;) {
            close = in.text.indexOf(QLatin1Char(')'), close);
            if (close < 0)
                break;
            while (r < opaque.size() && opaque.at(r).end <= close)
                ++r;
            if (r < opaque.size() && opaque.at(r).begin <= close) {
                close = opaque.at(r).end;
                continue;
            }
            break;
        }
        if (close < 0)
            break; // this call and the later ones stay as written
        const QString argument = in.text.mid(found + nameSize, close - found - nameSize);
        const std::optional<QString> result =
            evaluate(pass, argument, QStringView(in.text).mid(found, close + 1 - found));
        if (!result) {
            position = found + 1;
            continue;
        }
        if (!changed) {
            out.text.truncate(0);
            out.opaque.clear();
            out.text.reserve(in.text.size());
            changed = true;
        }
        copyUpTo(found);
        if (!result->isEmpty())
            out.opaque.append({out.text.size(), out.text.size() + result->size()});
        appendText(out.text, *result);
        copied = close + 1;
        position = close + 1;
    }
    if (!changed)
        return false;
    copyUpTo(in.text.size());
    return true;
}

}

QString fillHtmlText(const QString &templateText, const TemplateContext &context)
{
    QString expanded = expandConstants(templateText, context.constants);
    Page page = fillFields(expanded, context.values);
    // Two pages in turn, the spare one in the buffer of the expanded text, so
    // that the passes reuse memory: fresh memory costs more than copying.
    Page spare;
    spare.text = std::move(expanded);
    Filler filler(context);
    for (const Pass &pass : filler.passes()) {
        if (filler.run(page, pass, spare))
            std::swap(page, spare);
    }
    return page.text;
}

QTextCodec *htmlTemplateCodec(const QByteArray &bytes, const QString &encoding)
{
    // A byte order mark names the encoding better than any setting.
    return QTextCodec::codecForUtfText(bytes, exportCodec(encoding));
}

QString decodeHtmlTemplate(const QByteArray &bytes, const QString &encoding)
{
    return htmlTemplateCodec(bytes, encoding)->toUnicode(bytes);
}

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c == QLatin1Char(':');
}

// Where the head ends for the charset search: "</head>", else the body's
// start, else the whole page.
qsizetype headEnd(const QString &page)
{
    qsizetype end = page.indexOf(QLatin1String("</head"), 0, Qt::CaseInsensitive);
    if (end < 0)
        end = page.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    return end < 0 ? page.size() : end;
}

// The change of the charset declaration: at, the length replaced, the text.
struct CharsetEdit
{
    qsizetype at = 0;
    qsizetype length = 0;
    QString text;
};

// The value of the first charset declaration in a <meta> of the head, if
// there is one.
bool rewriteCharset(const QString &page, const QString &name, CharsetEdit &edit)
{
    const qsizetype end = headEnd(page);
    qsizetype meta = page.indexOf(QLatin1String("<meta"), 0, Qt::CaseInsensitive);
    while (meta >= 0 && meta < end) {
        const qsizetype close = page.indexOf(QLatin1Char('>'), meta);
        const qsizetype tagEnd = close < 0 ? page.size() : close;
        qsizetype at = page.indexOf(QLatin1String("charset"), meta, Qt::CaseInsensitive);
        if (at >= 0 && at < tagEnd) {
            qsizetype i = at + 7;
            while (i < tagEnd && page.at(i).isSpace())
                ++i;
            if (i < tagEnd && page.at(i) == QLatin1Char('=')) {
                ++i;
                while (i < tagEnd && page.at(i).isSpace())
                    ++i;
                if (i < tagEnd && (page.at(i) == QLatin1Char('"') || page.at(i) == QLatin1Char('\'')))
                    ++i;
                qsizetype valueEnd = i;
                while (valueEnd < tagEnd && isNameChar(page.at(valueEnd)))
                    ++valueEnd;
                edit = {i, valueEnd - i, name};
                return true;
            }
        }
        meta = page.indexOf(QLatin1String("<meta"), tagEnd, Qt::CaseInsensitive);
    }
    return false;
}

// A new declaration right after the opening <head> tag; without one after a
// leading document type (a declaration before it would switch browsers to
// quirks mode), else first.
CharsetEdit insertCharset(const QString &page, const QString &name)
{
    const QString meta = QStringLiteral("<meta charset=\"%1\">").arg(name);
    const qsizetype end = headEnd(page);
    for (qsizetype head = page.indexOf(QLatin1String("<head"), 0, Qt::CaseInsensitive); head >= 0 && head < end;
         head = page.indexOf(QLatin1String("<head"), head + 5, Qt::CaseInsensitive)) {
        const QChar after = head + 5 < page.size() ? page.at(head + 5) : QChar();
        if (after == QLatin1Char('>') || after.isSpace()) {
            const qsizetype close = page.indexOf(QLatin1Char('>'), head);
            if (close >= 0)
                return {close + 1, 0, meta};
        }
    }
    qsizetype start = 0;
    while (start < page.size() && (page.at(start).isSpace() || page.at(start) == QChar(0xFEFF)))
        ++start;
    const QStringView rest = QStringView(page).mid(start);
    if (rest.startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive) ||
        rest.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive)) {
        const qsizetype close = page.indexOf(QLatin1Char('>'), start);
        if (close >= 0)
            return {close + 1, 0, meta};
    }
    return {0, 0, meta};
}

// Writes text in a codec, characters it cannot hold as character
// references. Blocks the codec holds whole are encoded as they are; in the
// others the runs of characters it holds.
class PageEncoder
{
public:
    explicit PageEncoder(QTextCodec *codec) : codec(codec) {}

    // Appends text, encoded, to the page's bytes.
    void encode(QStringView text)
    {
        // A byte order mark only where the encoding's name leaves the byte
        // order open.
        const bool mark = codec->mibEnum() == 1015 || codec->mibEnum() == 1017;
        constexpr qsizetype block = 4096;
        for (qsizetype at = 0; at < text.size();) {
            qsizetype size = qMin(block, text.size() - at);
            if (at + size < text.size() && text.at(at + size - 1).isHighSurrogate())
                --size; // a surrogate pair stays in one block
            const QStringView piece = text.mid(at, size);
            bool whole = false;
            const QByteArray bytes = convert(piece, mark && out.isEmpty(), &whole);
            if (whole)
                appendBytes(out, bytes);
            else
                encodeByCharacter(out, piece);
            at += size;
        }
    }

    QByteArray out;

private:
    // One converter state for the whole page: a codec keeps its converter in
    // it, and opening one per call would cost more than the conversion.
    QByteArray convert(QStringView text, bool header, bool *whole)
    {
        if (!header)
            state.flags |= QTextCodec::IgnoreHeader;
        const int invalid = state.invalidChars;
        const QByteArray bytes = codec->fromUnicode(text.constData(), int(text.size()), &state);
        *whole = state.invalidChars == invalid;
        state.flags |= QTextCodec::IgnoreHeader;
        return bytes;
    }

    // Whether the codec holds a character, tried alone once per character:
    // a page has few distinct ones.
    bool canHold(QStringView c)
    {
        if (c.size() == 1) {
            if (bmp.empty())
                bmp.assign(0x10000, 0);
            uchar &known = bmp[c.at(0).unicode()];
            if (!known)
                known = tryAlone(c) ? 1 : 2;
            return known == 1;
        }
        const uint code = QChar::surrogateToUcs4(c.at(0), c.at(1));
        const auto known = held.constFind(code);
        if (known != held.constEnd())
            return known.value();
        const bool holds = tryAlone(c);
        held.insert(code, holds);
        return holds;
    }

    bool tryAlone(QStringView c) const
    {
        QTextCodec::ConverterState probe(QTextCodec::IgnoreHeader);
        codec->fromUnicode(c.constData(), int(c.size()), &probe);
        return probe.invalidChars == 0;
    }

    void encodeByCharacter(QByteArray &out, QStringView text)
    {
        qsizetype run = 0; // start of the characters the codec holds
        const auto flush = [&](qsizetype end) {
            bool whole = false;
            if (end > run)
                appendBytes(out, convert(text.mid(run, end - run), false, &whole));
        };
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                                        text.at(i + 1).isLowSurrogate() ? 2 : 1;
            const QStringView c = text.mid(i, n);
            if (!canHold(c)) {
                flush(i);
                const char32_t code = n == 2 ? QChar::surrogateToUcs4(c.at(0), c.at(1)) : c.at(0).unicode();
                appendBytes(out, "&#" + QByteArray::number(uint(code)) + ';');
                run = i + n;
            }
            i += n;
        }
        flush(text.size());
    }

    QTextCodec *codec;
    QTextCodec::ConverterState state;
    std::vector<uchar> bmp;  // 0 not tried yet, 1 held, 2 not held
    QHash<uint, bool> held;   // beyond the basic plane
};

}

QByteArray encodeHtmlPage(const QString &page, const QString &encoding)
{
    QTextCodec *codec = exportCodec(encoding);
    const QString name = QString::fromLatin1(codec->name());
    CharsetEdit edit;
    if (!rewriteCharset(page, name, edit))
        edit = insertCharset(page, name);
    PageEncoder encoder(codec);
    encoder.out.reserve(page.size() + page.size() / 8);
    encoder.encode(QStringView(page).left(edit.at));
    encoder.encode(edit.text);
    encoder.encode(QStringView(page).mid(edit.at + edit.length));
    return encoder.out;
}
