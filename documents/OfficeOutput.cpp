/*
 * Helpers for office fills: the key of a form's main field, the output file's name, LibreOffice's
 * lock file, the work folders, a bounded copy of the template into a working copy, and the
 * translated failure texts. placeWorkingCopy refuses a document whose lock is still held or whose
 * folder link leads nowhere, then copies. It returns an empty string on success, else the text to
 * show.
 */
#include "OfficeOutput.h"

#include "OfficeLockFile.h"
#include "PackageLimits.h"
#include "ProcessMark.h"
#include "ReplacingFile.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "omField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "shownName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// A plain main field gives "object.field". A link field follows sourceObjectId to the linked
// object's main field and gives "object.field.linkedField". A null object, a missing main field,
// no lookup or no linked main field all give an empty string.
QString mainFieldPath(const omObject *object, const ObjectLookup &objectById)
{
    if (!object)
        return QString();
    const omField *main = object->fieldById(object->mainFieldId());
    if (!main)
        return QString();
    if (main->type != ftObject)
        return QStringLiteral("%1.%2").arg(object->name, main->name);
    const auto *link = static_cast<const omObjLinkField *>(main);
    const omObject *linked = objectById ? objectById(link->sourceObjectId) : nullptr;
    const omField *linkedMain = linked ? linked->fieldById(linked->mainFieldId()) : nullptr;
    if (!linkedMain)
        return QString();
    return QStringLiteral("%1.%2.%3").arg(object->name, main->name, linkedMain->name);
}

QString mainFieldKey(const omObject *object, const ObjectLookup &objectById)
{
    const QString path = mainFieldPath(object, objectById);
    // The path "Orders.Number" gives the key "[Orders.Number]". An empty path stays empty, so
    // officeOutputName falls back to its temp name.
    return path.isEmpty() ? QString() : QLatin1Char('[') + path + QLatin1Char(']');
}

QString officeOutputName(const QString &objectName, const QString &templatePath, const QString &suffix,
                         const QHash<QString, QString> &values, const QString &mainKey)
{
    // With no key, or a key absent from the values, the name is "temp." plus the suffix.
    const auto found = mainKey.isEmpty() ? values.constEnd() : values.constFind(mainKey);
    if (found == values.constEnd())
        return QStringLiteral("temp.") + suffix;
    // A multi-line value carries line breaks, a template's name may hold
    // them too; no control character belongs in a file name.
    const QString value = cmn::safeFileName(found.value());
    // Only the text before the template name's first dot is kept: "report.v2.xlsx" gives "report".
    const QString base = QFileInfo(templatePath).fileName().section(QLatin1Char('.'), 0, 0);
    QString stem = QStringLiteral("%1.%2.%3").arg(objectName, base, value);
    for (QChar &c : stem)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // The room is the byte bound minus the suffix's UTF-8 bytes and the dot. The stem loses one
    // UTF-16 unit at a time until its UTF-8 form fits, and a high surrogate left at the end goes
    // too. With room 250 and an ASCII stem of 260 bytes, ten units go.
    const int room = maxOfficeOutputBytes - int(suffix.toUtf8().size()) - 1;
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + QLatin1Char('.') + suffix;
}

QString officeLockFile(const QString &path)
{
    const QFileInfo info(path);
    // For "/w/.doc/a.xlsx" this gives "/w/.doc/.~lock.a.xlsx#".
    return info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'));
}

QString prepareOfficeFolders(const QString &workDir, const QString &name)
{
    QDir work(workDir);
    // The result of mkdir is not checked; the returned path lies in .doc either way.
    for (const char *folder : {".img", ".txt", ".doc"})
        if (!work.exists(QString::fromLatin1(folder)))
            work.mkdir(QString::fromLatin1(folder));
    return QDir(work.filePath(QStringLiteral(".doc"))).filePath(name);
}

bool templateTooLarge(const QString &templatePath)
{
    // A missing template has size 0 and so is never too large here.
    return QFileInfo(templatePath).size() > PackageLimits::current().totalBytes;
}

void removeFillLeftovers(const QString &workDir)
{
    const QDir work(workDir);
    // Only .doc and .img are cleaned; .txt is left as it is.
    for (const char *folder : {".doc", ".img"})
        ProcessMark::removeLeftovers(work.filePath(QString::fromLatin1(folder)));
}

QString placeWorkingCopy(const QString &templatePath, ReplacingFile &copy, const Translator *translator)
{
    const QString failed = translate(translator, "Failed to access file.") + QLatin1Char('\n');
    // Open in LibreOffice: the user's editor holds the document.
    const QString lockPath = officeLockFile(copy.path());
    const QFileInfo lockInfo(lockPath);
    // isSymLink also catches a link whose target is gone. A lock whose holder is gone is removed
    // and the copy goes on. Otherwise the text names the lock's holder, host and time, with "?"
    // for any that is empty.
    if (lockInfo.exists() || lockInfo.isSymLink()) {
        const OfficeLockFile lock(lockPath);
        if (!lock.holderGone() || !QFile::remove(lockPath)) {
            const auto known = [](const QString &text) { return text.isEmpty() ? QStringLiteral("?") : shownName(text); };
            return failed
                + translate(translator, "The document is open: its lock file %1 names %2 on the computer %3, since %4.")
                      .arg(shownPath(lockPath), known(lock.holder()), known(lock.host()),
                           known(lock.time()));
        }
    }
    const QFileInfo folder(QFileInfo(copy.path()).absolutePath());
    if (folder.isSymLink() && !folder.isDir())
        return failed
            + translate(translator, "The folder %1 is a link that does not lead to a folder.")
                  .arg(shownPath(folder.absoluteFilePath()));
    const auto copyFailed = [&](const QString &why) {
        return failed
            + translate(translator, "The template %1 could not be copied to the folder %2: %3")
                  .arg(shownPath(templatePath), shownPath(folder.absoluteFilePath()),
                       why);
    };
    // Only a regular file: a FIFO would hold the window until something
    // writes into it, a device might never end.
    QFile source;
    if (!PackageLimits::openRegular(source, templatePath))
        return translate(translator, "The template %1 cannot be read.").arg(shownPath(templatePath));
    if (!copy.open())
        return copyFailed(copy.errorString());
    // In pieces: a template is not held whole only to be copied. To one
    // byte past the bound, whatever size it claimed (it may grow while it is
    // read); a larger one leaves nothing in the folder.
    const qint64 bound = PackageLimits::current().totalBytes;
    qint64 copied = 0;
    QByteArray piece;
    do {
        // Each read takes at most 1 MiB and never more than bound + 1 - copied. The total can
        // therefore pass the bound by at most one byte, which is enough to tell. With a bound of 3
        // MiB: three reads of 1 MiB, then one of a single byte. Any byte there makes copied bound
        // + 1 and cancels the copy; an empty read ends the loop.
        piece = source.read(qMin<qint64>(1 << 20, bound + 1 - copied));
        if (source.error() != QFileDevice::NoError)
            return copyFailed(source.errorString());
        copied += piece.size();
        if (copied > bound) {
            copy.cancel();
            return fileTooLargeText(templatePath, translator);
        }
        if (!copy.write(piece))
            return copyFailed(copy.errorString());
    } while (!piece.isEmpty());
    // The copy counts as placed only when close succeeds.
    if (!copy.close())
        return copyFailed(copy.errorString());
    return QString();
}

namespace {

// The reason names parts and files as the template holds them.
QString withReason(const QString &text, const QString &why)
{
    // The reason goes on a line of its own after the text, passed through shownName.
    return why.isEmpty() ? text : text + QLatin1Char('\n') + shownName(why);
}

} // namespace

QString officeOpenFailureText(PackageRefusal refusal, const QString &templatePath, const QString &why,
                              const Translator *translator)
{
    // TooLarge and Strict have texts of their own. None and Unreadable fall through to the
    // damaged-template text with the reason.
    switch (refusal) {
    case PackageRefusal::TooLarge:
        return fileTooLargeText(templatePath, translator);
    case PackageRefusal::Strict:
        return translate(translator, "The file %1 is saved as Strict Open XML. Save it in the usual Word or Excel "
                                      "format and try again.")
            .arg(shownPath(templatePath));
    case PackageRefusal::None:
    case PackageRefusal::Unreadable:
        break;
    }
    // The template is named, not the working copy: that is gone by now.
    return withReason(translate(translator, "The template %1 is damaged and cannot be filled.")
                          .arg(shownPath(templatePath)),
                      why);
}

QString filledDocumentDamagedText(const QString &templatePath, const QString &why, const Translator *translator)
{
    return withReason(translate(translator, "The document filled from the template %1 did not pass its check and "
                                            "was not saved.")
                          .arg(shownPath(templatePath)),
                      why);
}

QString fileTooLargeText(const QString &path, const Translator *translator)
{
    return translate(translator, "The file %1 is too large to open.").arg(shownPath(path));
}

QString pictureNotPlacedText(const QString &path, const Translator *translator)
{
    return translate(translator, "The picture %1 holds no image or is too large to place in the document.")
        .arg(shownPath(path));
}
