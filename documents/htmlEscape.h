#pragma once

#include <QString>

// The one escape for values, tokens and names put into HTML:
// & < > " '  ->  &amp; &lt; &gt; &quot; &#39;
QString htmlEscape(const QString &text);
