#pragma once

#include <QString>

// Which filler a template file goes to, from its suffix alone: the one
// rule the buttons, the values and the fill share.
enum class TemplateKind { None, Html, Word, Excel };

// "html"; "doc", "docx"; "xls", "xlsx": exactly these, in any case.
TemplateKind templateKindOf(const QString &suffix);
