#include "XlsxTextFit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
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
    m_device.setDotsPerMeterX(3780);
    m_device.setDotsPerMeterY(3780);
    if (!m_measured) {
        m_digit = std::max(1.0, std::round(defaultFont.size * 96.0 / 72.0 * 0.55));
        return;
    }
    const QFontMetricsF metrics(qtFont(defaultFont), &m_device);
    double widest = 0.0;
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(d)));
    m_digit = std::max(1.0, std::round(widest));
}

int XlsxTextFit::columnPixels(double width) const
{
    if (!(width > 0.0))
        return 0;
    width = std::min(width, 255.0);
    return int(std::trunc((256.0 * width + std::trunc(128.0 / m_digit)) / 256.0 * m_digit));
}

double XlsxTextFit::defaultWidth(double base) const
{
    return std::clamp(base, 0.0, 255.0) + cellPadding / m_digit;
}

double XlsxTextFit::height(const QString &text, const XlsxStyles::Font &font, int pixels) const
{
    const double room = std::max(1, pixels - cellPadding);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    int lines = 0;
    double lineHeight = 0.0;
    if (m_measured) {
        const QFont f = qtFont(font);
        lineHeight = QFontMetricsF(f, &m_device).lineSpacing() * 72.0 / 96.0;
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(shown, f, &m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            ++lines;
        }
        layout.endLayout();
    } else {
        lineHeight = font.size * 1.2;
        const double perLine = std::max(1.0, std::floor(room / (font.size * 96.0 / 72.0 * 0.55)));
        for (const QString &paragraph : shown.split(QLatin1Char('\n')))
            lines += std::max(1, int(std::ceil(paragraph.size() / perLine)));
    }
    return (std::max(lines, 1) + 1) * lineHeight;
}
