#pragma once

#include <QString>

// The one escape for values, tokens and names put into HTML:
// & < > " '  ->  &amp; &lt; &gt; &quot; &#39;
QString htmlEscape(const QString &text);

// The text of an HTML attribute or token as written: the five escapes (and
// "&apos;", "&#34;", "&#x27;") and numeric character references undone.
// "[A &amp; B]" as an HTML editor writes "[A & B]"; "[Client.&#937;]" as the
// page encoder writes a name the export encoding cannot hold.
QString htmlUnescape(const QString &text);
