#pragma once

#include <clocale>

// The application object takes the C library's locale from the environment:
// under de_DE, ru_RU or uk_UA printf would then write "2,09", and whatever
// reads the figures (the last line, "ratio: N") would read 2. Called once
// the application object exists.
inline void benchPlainNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
}
