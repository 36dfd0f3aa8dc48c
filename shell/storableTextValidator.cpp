#include "storableTextValidator.h"
#include "XmlChars.h"

storableTextValidator::storableTextValidator(const QString &pattern, QObject *parent)
    : QValidator(parent), pattern(pattern.isEmpty() ? QString() : QRegularExpression::anchoredPattern(pattern))
{
}

QValidator::State storableTextValidator::validate(QString &input, int &pos) const
{
    const QString storable = XmlChars::storable(input, QLatin1Char(' '));
    if (storable != input) {
        // A surrogate pair stays whole, so only a lone surrogate is replaced,
        // one unit by one: the cursor keeps its place.
        input = storable;
        if (replaced)
            replaced();
    }
    if (pattern.pattern().isEmpty())
        return Acceptable;
    const QRegularExpressionMatch match = pattern.match(input, 0, QRegularExpression::PartialPreferCompleteMatch);
    if (match.hasMatch())
        return Acceptable;
    if (input.isEmpty() || match.hasPartialMatch())
        return Intermediate;
    pos = int(input.size());
    return Invalid;
}
