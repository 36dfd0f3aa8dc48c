#pragma once

#include <QByteArray>

class EngineHost;

// Answers one form request: the batch codes (4, 6, 9, 10, 11) through Germ,
// the single-payload codes through their handler, which delivers its own
// answer. Any other code is only written to the debug output.
void processRequest(EngineHost *host, int code, const QByteArray &payload);
