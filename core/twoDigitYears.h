#pragma once

// A year written with two digits, read as one of 1930–2029: the window a
// spreadsheet's short dates and the date fields' typing share.
inline int fullYear(int twoDigits)
{
    return twoDigits + (twoDigits < 30 ? 2000 : 1900);
}
