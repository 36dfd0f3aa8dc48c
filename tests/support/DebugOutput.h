#pragma once

// ctest turns debug output off (QT_LOGGING_RULES); suites that check the
// debug lines the program writes turn its categories ("vesk.core", ...) and
// the default one back on, so QTest::ignoreMessage sees them.
void enableDebugOutput();
