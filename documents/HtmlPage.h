#pragma once

#include <QString>

struct TemplateContext;

// A filled HTML page on disk. It lies in its template's own folder, so that
// the template's relative pictures and style sheets resolve in the viewer
// and in the browser, under a hidden name of its own for every fill: no
// fill overwrites a page another viewer still shows.
class HtmlPage
{
public:
    enum Result { Written, TemplateUnreadable, TemplateTooLarge, PageUnwritable };

    // Reads the template (at most PackageLimits::fileBytes) in the export
    // encoding, fills it from the context and writes the page; *pagePath is
    // its path when Written.
    static Result write(const QString &templatePath, const TemplateContext &context, QString *pagePath);

    // Whether a file name has the form write() gives its pages.
    static bool isPageName(const QString &fileName);
};
