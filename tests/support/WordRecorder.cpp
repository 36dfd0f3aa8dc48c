/*
 * Stands in for the word processor, writing each automation call as a Call of object, kind, member
 * text and arguments so tests can compare them as lines. Sub-object getters record the call and
 * succeed unless their member text is in nullObjects, the find is answered from a per-text hit
 * count, and saveAs copies the file last opened to the new path. The Execute member text depends
 * on version(): above 11 it is Execute2007.
 */
#include "WordRecorder.h"

#include "ReplacingFile.h"

#include <QFile>

namespace {

QString argText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

// E.g. n = 3 gives "QVariant, QVariant, QVariant"; n = 0 gives an empty text.
QString variantList(int n)
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << QStringLiteral("QVariant");
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString WordRecorder::Call::toString() const
{
    QStringList parts;
    for (const QVariant &a : args)
        parts << argText(a);
    // E.g. setting the find text to "abc" gives "Find|set|Text|abc"; a call with no arguments ends
    // in "|".
    return on + QLatin1Char('|') + kind + QLatin1Char('|') + name + QLatin1Char('|') + parts.join(QLatin1Char(';'));
}

QStringList WordRecorder::lines() const
{
    QStringList out;
    for (const Call &c : calls)
        out << c.toString();
    return out;
}

QString WordRecorder::replaceSignature(int version)
{
    // Both versions take the same eleven parameters, one per argument replaceAll records.
    return (version > 11 ? QStringLiteral("Execute2007(") : QStringLiteral("Execute(")) + variantList(11)
           + QLatin1Char(')');
}

QString WordRecorder::findSignature(int version)
{
    return version > 11 ? QStringLiteral("Execute2007()") : QStringLiteral("Execute()");
}

QString WordRecorder::saveSignature()
{
    // Sixteen parameters, one per argument saveAs records.
    return QStringLiteral("SaveAs(") + variantList(16) + QLatin1Char(')');
}

void WordRecorder::record(const QString &on, const QString &kind, const QString &name, const QVariantList &args)
{
    calls.append({on, kind, name, args});
}

bool WordRecorder::subObject(const QString &on, const QString &name, const QVariantList &args)
{
    // The call is recorded even when it then reports a null object; nullObjects matches the member
    // text alone, whatever object it is called on.
    record(on, QStringLiteral("sub-object"), name, args);
    return !nullObjects.contains(name);
}

bool WordRecorder::create()
{
    record(QStringLiteral("-"), QStringLiteral("create"), QStringLiteral("Word.Application"));
    return createSucceeds;
}

void WordRecorder::setVisible(bool visible)
{
    record(QStringLiteral("application"), QStringLiteral("set"), QStringLiteral("Visible"), {visible});
}

bool WordRecorder::options()
{
    return subObject(QStringLiteral("application"), QStringLiteral("Options()"));
}

void WordRecorder::setCheckSpellingAsYouType(bool on)
{
    record(QStringLiteral("Options"), QStringLiteral("set"), QStringLiteral("CheckSpellingAsYouType(bool)"), {on});
}

void WordRecorder::setCheckGrammarAsYouType(bool on)
{
    record(QStringLiteral("Options"), QStringLiteral("set"), QStringLiteral("CheckGrammarAsYouType(bool)"), {on});
}

bool WordRecorder::documents()
{
    return subObject(QStringLiteral("application"), QStringLiteral("Documents()"));
}

bool WordRecorder::open(const QString &path)
{
    const bool opened = subObject(QStringLiteral("Documents"), QStringLiteral("Open(QVariant)"), {path});
    // A failed open clears the path, so a later saveAs writes no copy.
    m_opened = opened ? path : QString();
    return opened;
}

bool WordRecorder::addDocument()
{
    return subObject(QStringLiteral("Documents"), QStringLiteral("Add()"));
}

bool WordRecorder::content()
{
    return subObject(QStringLiteral("document"), QStringLiteral("Content"));
}

QVariant WordRecorder::contentText()
{
    record(QStringLiteral("Content"), QStringLiteral("call"), QStringLiteral("Text"));
    return text;
}

bool WordRecorder::selection()
{
    return subObject(QStringLiteral("application"), QStringLiteral("Selection"));
}

bool WordRecorder::find()
{
    return subObject(QStringLiteral("Selection"), QStringLiteral("Find"));
}

void WordRecorder::clearFormatting()
{
    record(QStringLiteral("Find"), QStringLiteral("call"), QStringLiteral("ClearFormatting()"));
}

void WordRecorder::replaceAll(const QString &findText, const QString &replaceWith)
{
    record(QStringLiteral("Find"), QStringLiteral("call"), replaceSignature(version()),
           {findText, true, false, false, false, false, true, 0, false, replaceWith, 2});
}

void WordRecorder::lineBreaksToParagraphs()
{
    // Recorded as an ordinary replaceAll, so it appears as an Execute line from "^l" to "^p", not
    // as a member of its own.
    replaceAll(QStringLiteral("^l"), QStringLiteral("^p"));
}

bool WordRecorder::inlineShapes()
{
    return subObject(QStringLiteral("Selection"), QStringLiteral("InlineShapes"));
}

void WordRecorder::setFindText(const QString &text)
{
    // Kept so executeFind counts hits against the text last set.
    m_findText = text;
    record(QStringLiteral("Find"), QStringLiteral("set"), QStringLiteral("Text"), {text});
}

void WordRecorder::setFindWrap(int wrap)
{
    record(QStringLiteral("Find"), QStringLiteral("set"), QStringLiteral("Wrap"), {wrap});
}

bool WordRecorder::executeFind()
{
    record(QStringLiteral("Find"), QStringLiteral("call"), findSignature(version()));
    // operator[] inserts zero for a text not in findHits, so such a text finds nothing; with
    // findHits["x"] = 2 the calls give true, true, then false.
    int &left = findHits[m_findText];
    if (left <= 0)
        return false;
    --left;
    return true;
}

bool WordRecorder::addPicture(const QString &path, bool linkToFile, bool saveWithDocument)
{
    record(QStringLiteral("InlineShapes"), QStringLiteral("call"), QStringLiteral("AddPicture(QString,QVariant,QVariant)"),
           {path, linkToFile, saveWithDocument});
    return !failingPictures.contains(path);
}

bool WordRecorder::saveAs(const QString &path, int format)
{
    record(QStringLiteral("document"), QStringLiteral("call"), saveSignature(),
           {path, format, false, QString(), true, QString(), false, true, true, false, false, 20127, false, false, 0,
            false});
    // As the word processor would: the opened document's file saved under
    // the new name.
    if (saveSucceeds && !m_opened.isEmpty()) {
        QFile opened(m_opened);
        return opened.open(QIODevice::ReadOnly) && ReplacingFile::write(path, opened.readAll());
    }
    return saveSucceeds;
}

void WordRecorder::activateDocument()
{
    record(QStringLiteral("document"), QStringLiteral("call"), QStringLiteral("Activate()"));
}

void WordRecorder::activateApplication()
{
    record(QStringLiteral("application"), QStringLiteral("call"), QStringLiteral("Activate()"));
}

void WordRecorder::quit()
{
    record(QStringLiteral("application"), QStringLiteral("call"), QStringLiteral("Quit()"));
}

bool WordRecorder::activeDocument()
{
    return subObject(QStringLiteral("application"), QStringLiteral("ActiveDocument()"));
}

bool WordRecorder::range()
{
    return subObject(QStringLiteral("active document"), QStringLiteral("Range()"));
}

void WordRecorder::insertAfter(const QString &text)
{
    record(QStringLiteral("range"), QStringLiteral("call"), QStringLiteral("InsertAfter(QString)"), {text});
}

bool WordRecorder::saveAsFormat(const QString &path, int format)
{
    // Unlike saveAs, this writes no file; only the call and saveSucceeds are given back.
    record(QStringLiteral("active document"), QStringLiteral("call"), QStringLiteral("SaveAs(QVariant, QVariant)"),
           {path, format});
    return saveSucceeds;
}
