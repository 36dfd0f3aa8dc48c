#include "HtmlTemplateFill.h"

QString fillHtmlText(const QString &templateText, const TemplateContext &context)
{
    Q_UNUSED(context);
    return templateText;
}

QString decodeHtmlTemplate(const QByteArray &bytes, const QString &encoding)
{
    Q_UNUSED(encoding);
    return QString::fromUtf8(bytes);
}

QByteArray encodeHtmlPage(const QString &page, const QString &encoding)
{
    Q_UNUSED(encoding);
    return page.toUtf8();
}
