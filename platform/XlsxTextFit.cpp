/*
 * Turns column widths in characters into pixels and works out how many points a wrapped cell's
 * text needs. m_measured is true only when the running application is a QGuiApplication. Then text
 * is laid out with QTextLayout against a 1×1 image set to 96 dpi, so font metrics come in pixels.
 * Otherwise sizes are estimated from the font's point size. m_digit, the default font's digit
 * width in pixels, links character widths to pixels.
 */
#include "XlsxTextFit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>

#include <cmath>

namespace {

// Cell margins and the grid line, in pixels.
const int cellPadding = 5;

QFont qtFont(const XlsxStyles::Font &font)
{
    QFont f(font.name);
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

}

XlsxTextFit::XlsxTextFit(const XlsxStyles::Font &defaultFont)
    : m_measured(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr),
      m_device(1, 1, QImage::Format_Mono)
{
    // 3780 dots per meter is 96 per inch (3780 × 0.0254 ≈ 96).
    m_device.setDotsPerMeterX(3780);
    m_device.setDotsPerMeterY(3780);
    if (!m_measured) {
        // At 11 points: 11 × 96 / 72 = 14.67 px, × 0.55 = 8.07, which rounds to 8.
        m_digit = std::max(1.0, std::round(defaultFont.size * 96.0 / 72.0 * 0.55));
        return;
    }
    const QFontMetricsF metrics(qtFont(defaultFont), &m_device);
    double widest = 0.0;
    // The widest of the ten digits, rounded and at least 1.
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(d)));
    m_digit = std::max(1.0, std::round(widest));
}

int XlsxTextFit::columnPixels(double width) const
{
    // Zero, negative and NaN widths all give 0, since NaN fails the test.
    if (!(width > 0.0))
        return 0;
    width = std::min(width, 255.0);
    // With m_digit 7 and width 8.43: trunc(128 / 7) = 18, and (2158.08 + 18) / 256 × 7 = 59.5,
    // which truncates to 59.
    return int(std::trunc((256.0 * width + std::trunc(128.0 / m_digit)) / 256.0 * m_digit));
}

double XlsxTextFit::defaultWidth(double base) const
{
    // With m_digit 7, a base of 8 gives 8 + 5 / 7 ≈ 8.71.
    return std::clamp(base, 0.0, 255.0) + cellPadding / m_digit;
}

double XlsxTextFit::height(const QString &text, const XlsxStyles::Font &font, int pixels) const
{
    return height(std::vector<Run>{{text, font}}, pixels);
}

double XlsxTextFit::height(const std::vector<Run> &runs, int pixels, double cap) const
{
    if (runs.empty())
        return 0.0;
    // The margins come off the cell's width, leaving at least 1 pixel.
    const double room = std::max(1, pixels - cellPadding);
    QString shown;
    std::vector<qsizetype> ends; // where each run's text ends in shown
    for (const Run &run : runs) {
        // Runs are cut so that their total stays within shownCharacters. A run left empty still
        // gets its end, so ends lines up with runs. CRLF is folded after the cut, so the cut
        // counts each CR.
        QString piece = run.first.left(std::max<qsizetype>(0, shownCharacters - shown.size()));
        piece.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        shown += piece;
        ends.push_back(shown.size());
    }
    int lines = 0;
    double total = 0.0;
    double tallest = 0.0; // the largest run's line height: the line more
    if (m_measured) {
        std::vector<double> spacing;
        QList<QTextLayout::FormatRange> formats;
        for (size_t r = 0; r < runs.size(); ++r) {
            const QFont f = qtFont(runs[r].second);
            // lineSpacing comes in 96-dpi pixels, and × 72 / 96 turns it into points.
            spacing.push_back(QFontMetricsF(f, &m_device).lineSpacing() * 72.0 / 96.0);
            tallest = std::max(tallest, spacing.back());
            QTextLayout::FormatRange range;
            range.start = int(r == 0 ? 0 : ends[r - 1]);
            range.length = int(ends[r] - range.start);
            range.format.setFont(f);
            formats.append(range);
        }
        // A line separator breaks the line within one paragraph and keeps the length, so ends stay
        // valid.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(shown, qtFont(runs.front().second), &m_device);
        layout.setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            ++lines;
            // The runs the line holds (an empty line: the run it stands in).
            const qsizetype from = line.textStart();
            // An empty line gets length 1, so it overlaps the run it stands in.
            const qsizetype to = from + std::max(1, line.textLength());
            double high = 0.0;
            for (size_t r = 0; r < runs.size(); ++r) {
                const qsizetype start = r == 0 ? 0 : ends[r - 1];
                if (start < to && ends[r] > from)
                    high = std::max(high, spacing[r]);
            }
            total += high > 0.0 ? high : tallest;
            // Stops once another line would reach cap, so the total + tallest returned is then at
            // least cap.
            if (cap > 0.0 && total + tallest >= cap)
                break;
        }
        layout.endLayout();
    } else {
        // Estimated in the largest font throughout.
        double size = 0.0;
        for (const Run &run : runs)
            size = std::max(size, run.second.size);
        tallest = size * 1.2;
        // At 11 points a character takes 8.07 px. In 59 px of room that gives 7 per line, so 20
        // characters make 3 lines: 3 × 13.2 + 13.2 = 52.8 points.
        const double perLine = std::max(1.0, std::floor(room / (size * 96.0 / 72.0 * 0.55)));
        for (const QString &paragraph : shown.split(QLatin1Char('\n')))
            lines += std::max(1, int(std::ceil(paragraph.size() / perLine)));
        total = lines * tallest;
    }
    // Text that makes no line still gets one line's height.
    if (lines == 0)
        total = tallest;
    return total + tallest;
}
