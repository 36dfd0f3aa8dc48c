#include "processRequest.h"
#include "coreLog.h"
#include "Germ.h"
#include "csvExportText.h"
#include "csvImportRows.h"
#include "filterComboLists.h"
#include "protocolText.h"
#include "templateValues.h"

#include <QDebug>

namespace {
// A request whose payload goes whole to one function.
using PayloadHandler = void (*)(EngineHost *host, const QString &payload);

struct PayloadCode {
    int code;
    PayloadHandler handler;
};

constexpr PayloadCode payloadHandlers[] = {
    {rcFilterLists, filterComboLists},
    {rcTemplateData, templateValues},
    {rcExportCsv, csvExportText},
};
}

void processRequest(EngineHost *host, int code, const QByteArray &payload)
{
    if (Germ::isBatchCode(code)) {
        Germ germ(host, RCode(code), Germ::batchItems(requestText(payload)));
        return;
    }
    // The import text is read as the bytes it came in: a million rows are
    // never turned into a text and back.
    if (code == rcImport) {
        csvImportRows(host, payload);
        return;
    }
    for (const PayloadCode &entry : payloadHandlers) {
        if (entry.code == code) {
            entry.handler(host, requestText(payload));
            return;
        }
    }
    qCDebug(lcCore) << "UNKNOWN request type" << code;
}
