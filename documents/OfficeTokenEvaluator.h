#pragma once

#include "TemplateContext.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ReplacingFile;
class TextFunc;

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
// filler puts in its place. Tokens that match nothing write a diagnostic
// line to the debug output, never shown to the user. The context is read,
// not copied: it must outlive the evaluator.
class OfficeTokenEvaluator
{
public:
    OfficeTokenEvaluator(const TemplateContext &context, OfficeKind kind);
    ~OfficeTokenEvaluator();
    // token with its brackets: "[Invoice.Number]", "[Inwords(Invoice.Sum)]",
    // "[string(A.b=x?y:z)]". Looked up whole first (fields, then constants),
    // only then parsed as a call.
    OfficeTokenResult evaluate(const QString &token);
    // Barcode pictures this evaluator wrote into workDir/.img. They are
    // removed when it goes, and nothing else is: a file or link already at a
    // barcode's name is left as it is (the picture is then written under a
    // hidden name of its own).
    QStringList writtenBarcodes() const;
    // Pictures and text files a token named that are larger than a fill
    // reads (PackageLimits::fileBytes): their tokens stay as typed, and the
    // filler says so.
    QStringList tooLargeFiles() const;
    // Pictures a token named that hold no image data or state more pixels a
    // side than a document takes (PictureFile): Word's tokens stay as
    // typed, Excel's cells are emptied, and the filler says so.
    QStringList unplaceablePictures() const;

private:
    struct WordsCall
    {
        int mode = 0;
        bool capitalize = false;
    };

    OfficeTokenResult call(const QString &function, const QString &argument);
    OfficeTokenResult conditional(const QString &function, const QString &argument);
    OfficeTokenResult onField(const QString &function, const QString &path, const QString &value);
    OfficeTokenResult onDate(const QString &function, const QString &value, bool numberOk, int number);
    OfficeTokenResult picture(const QString &name, bool reportMissing);
    OfficeTokenResult textFile(const QString &name, bool reportMissing);
    OfficeTokenResult barcode(const QString &value);
    void refuseFile(const QString &path);
    // The debug line of a situation, in the filler's own wording.
    void report(const QString &word, const QString &excel) const;

    const TemplateContext &context;
    OfficeKind kind;
    std::unique_ptr<TextFunc> words;
    QHash<QString, WordsCall> wordsCalls;     // call name with "(" -> numberToWords mode
    QHash<QString, const omField *> pathField; // display path -> the first field with it
    QStringList barcodes;                        // written, in order
    QHash<QString, QString> barcodeFiles;        // name in .img -> the file written for it
    std::vector<std::unique_ptr<ReplacingFile>> barcodeScratch; // pictures beside a taken name
    QStringList tooLarge;
    QStringList unplaceable;
};
