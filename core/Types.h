#pragma once

// Kinds of fields, stored as their numbers in the structure document and
// exchanged as numbers in filter specs.
enum FieldType {
    ftString = 1,
    ftNumber = 2,
    ftDate = 3,
    ftSwitch = 8,
    ftObject = 10,
    ftLabel = 20,
    ftRecordId = 100 // filter specs only
};

// Request and answer codes of the request protocol.
enum RCode {
    rcData = 4,
    rcModalData = 6,
    rcFilterLists = 8,
    rcInsert = 9,
    rcUpdate = 10,
    rcDelete = 11,
    rcImport = 12,
    rcTemplateData = 17,
    rcExportCsv = 28,
    rcErrDelete = -106,
    rcErrImport = -107,
    // The text of an rcUpdate answer: another writer deleted the record.
    rcErrRecordGone = -108,
    rcErrTemplate = -112,
    rcErrExport = -115
};

// Sub-codes of an rcModalData item and of its answer.
enum ModalSub {
    msValues = 1,
    msNextNumber = 2,
    msComboRows = 3,
    msOtherTabValues = 4
};

// Separators of the request protocol, outermost first.
namespace sep {
inline constexpr const char *Item = "||";
inline constexpr const char *Part = "|;";
inline constexpr const char *Element = "|:";
inline constexpr const char *Cell = "|,";
inline constexpr const char *Step = "|.";
inline constexpr const char *KeyValue = "|+";
}
