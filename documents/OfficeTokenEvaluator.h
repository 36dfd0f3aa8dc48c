#pragma once

#include "TemplateContext.h"

#include <QString>
#include <QStringList>

enum class OfficeKind { Word, Excel };

struct OfficeTokenResult
{
    enum Kind { Nothing, Text, Picture };
    Kind kind = Nothing;              // Nothing: the token stays as typed
    QString text;                     // Text: the replacement, literal
    QString picturePath;              // Picture: absolute path of the .png to insert
    bool setsLineBreakFlag = false;   // Word: a text( token whose field was found (plain or conditional)
};

// Turns one bracketed token of a Word or Excel template into what the
// filler puts in its place.
class OfficeTokenEvaluator
{
public:
    OfficeTokenEvaluator(const TemplateContext &context, OfficeKind kind);
    // token with its brackets: "[Invoice.Number]", "[Inwords(Invoice.Sum)]",
    // "[string(A.b=x?y:z)]". Looked up whole first (fields, then constants),
    // only then parsed as a call.
    OfficeTokenResult evaluate(const QString &token);
    // Barcode pictures this evaluator wrote into workDir/.img (the filler
    // deletes only these afterwards).
    QStringList writtenBarcodes() const;

private:
    const TemplateContext &context;
    OfficeKind kind;
    QStringList barcodes;
};
