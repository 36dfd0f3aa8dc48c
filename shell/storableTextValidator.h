#pragma once

#include <QRegularExpression>
#include <QValidator>
#include <functional>

// The validator of a one-line entry that the stored structure keeps: each
// character XML cannot hold (a pasted vertical tab, Word's line break, say)
// becomes a space as it is typed or pasted, and the whole text must match
// the pattern given, when there is one.
class storableTextValidator : public QValidator
{
    Q_OBJECT

public:
    storableTextValidator(const QString &pattern, QObject *parent);

    State validate(QString &input, int &pos) const override;

    // Called when validate turned characters into spaces.
    std::function<void()> replaced;

private:
    QRegularExpression pattern;
};
