/*
 * Reads the template within the package read limit, decodes it in the export encoding, fills it
 * from the context and encodes it again. The page is then written beside the template under a
 * fresh name: a fixed prefix, the template's base name, a random base-36 number and ".html".
 * isPageName accepts only that prefix-and-suffix form, so that a caller can tell these pages from
 * other files.
 */
#include "HtmlPage.h"

#include "HtmlTemplateFill.h"
#include "PackageLimits.h"
#include "TemplateContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
const char *const kPrefix = ".page-";
const char *const kSuffix = ".html";
}

HtmlPage::Result HtmlPage::write(const QString &templatePath, const TemplateContext &context, QString *pagePath)
{
    QByteArray bytes;
    switch (PackageLimits::readFile(templatePath, &bytes)) {
    case PackageLimits::Read_Unreadable:
        return TemplateUnreadable;
    case PackageLimits::Read_TooLarge:
        return TemplateTooLarge;
    case PackageLimits::Read_Ok:
        break;
    }

    const QString text = decodeHtmlTemplate(bytes, context.exportEncoding);
    const QByteArray page = encodeHtmlPage(fillHtmlText(text, context), context.exportEncoding);

    const QFileInfo info(templatePath);
    // The template's name tells the pages apart by eye; cut, so that a long
    // template name still leaves room for the page's own name.
    QString base = info.completeBaseName().left(64);
    // Cutting at 64 UTF-16 units can split a surrogate pair. Dropping a trailing high surrogate
    // keeps the name free of half characters.
    if (!base.isEmpty() && base.back().isHighSurrogate())
        base.chop(1);
    const QDir dir = info.absoluteDir();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QLatin1String(kPrefix) + base + QLatin1Char('-')
                           + QString::number(QRandomGenerator::global()->generate(), 36) + QLatin1String(kSuffix);
        QFile out(dir.filePath(name));
        // NewOnly: never another fill's page, never a file the user put there.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A name that already exists gets another random name, up to 100 tries in all. Any
            // other open failure ends the write at once.
            if (out.exists())
                continue;
            return PageUnwritable;
        }
        // A short write or failed flush removes the file, so no partial page stays behind.
        if (out.write(page) != page.size() || !out.flush()) {
            out.close();
            out.remove();
            return PageUnwritable;
        }
        out.close();
        *pagePath = out.fileName();
        return Written;
    }
    return PageUnwritable;
}

bool HtmlPage::isPageName(const QString &fileName)
{
    return fileName.startsWith(QLatin1String(kPrefix)) && fileName.endsWith(QLatin1String(kSuffix))
        && !fileName.contains(QLatin1Char('/'));
}
