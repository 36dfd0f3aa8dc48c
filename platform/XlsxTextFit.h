#pragma once

#include "XlsxStyles.h"

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

// How tall a wrapped cell's text stands as a spreadsheet lays it out: the
// lines it wraps to in its column, times the line height of its font (the
// installed font nearest to it), and one line more for what another
// program's layout may differ by. Measured at 96 dots per inch, the
// resolution column widths in pixels are defined at.
class XlsxTextFit
{
public:
    // defaultFont: the workbook's; the width of its '0' is the unit of
    // column widths.
    explicit XlsxTextFit(const XlsxStyles::Font &defaultFont);

    // The pixels of a column whose width is given in characters.
    int columnPixels(double width) const;
    // The width in characters of a column of base characters and the cell
    // margins (a sheet's default when it states none).
    double defaultWidth(double base) const;
    // Points the text needs in a cell of pixels' width, margins included.
    double height(const QString &text, const XlsxStyles::Font &font, int pixels) const;
    // The same of rich text: each run laid out in its own font, each line
    // as high as the largest font on it. Past cap points (when cap > 0) no
    // more lines are laid out; the answer is then at least cap. A cell
    // shows at most its first 32,767 characters.
    using Run = std::pair<QString, XlsxStyles::Font>;
    double height(const std::vector<Run> &runs, int pixels, double cap = 0.0) const;
    static constexpr int shownCharacters = 32767;

private:
    bool m_measured = false; // false without a GUI application: estimates
    double m_digit = 7.0;   // pixels of '0' in the default font
    QImage m_device;
};
