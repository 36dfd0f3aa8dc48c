#pragma once

#include "TemplateContext.h"

#include <QByteArray>
#include <QString>

class QTextCodec;

// The filled page's text: constants expanded into the template text first
// (they are the author's text), then field tokens (also in their escaped
// form) replaced by context.values as opaque pieces, then the function
// passes. Deterministic.
QString fillHtmlText(const QString &templateText, const TemplateContext &context);
// Template bytes decoded in the export encoding (an unknown name falls back to UTF-8).
QString decodeHtmlTemplate(const QByteArray &bytes, const QString &encoding);
// The codec decodeHtmlTemplate reads those bytes with.
QTextCodec *htmlTemplateCodec(const QByteArray &bytes, const QString &encoding);
// The page encoded for writing: its charset declaration rewritten to the
// encoding (or <meta charset> added right after <head>, or first);
// characters the encoding cannot hold as HTML character references.
QByteArray encodeHtmlPage(const QString &page, const QString &encoding);
