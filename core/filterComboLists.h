#pragma once

#include <QString>

class EngineHost;

// Answers the browse form's filter combo boxes (code 8). The payload holds
// requests joined by "|;", each "linkField;linkedObject;mainField;ascending"
// with plain ";". The answer holds one item per request, in payload order,
// joined by "|;": the link field id, then for each record of the linked
// object, ordered by its main field, "|:" followed by the record id, "|,"
// and the main field's text. Record texts cannot hold "|" (the editors
// refuse it), so a text with ";" or ":" comes through whole. A linked
// object without records gives the link field id and nothing after it.
// A malformed request or a failing statement shows its box and answers
// nothing.
void filterComboLists(EngineHost *host, const QString &payload);
