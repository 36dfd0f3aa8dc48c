/*
 * Draws EAN-13 symbols with QPainter. setCode appends the check digit and picks the left-half
 * parity from the first digit. It then builds modules, a string holding 0 or 1 for each module.
 * paint lays these out as bars across the rectangle and writes the digit texts beneath them;
 * picture renders the same into a monochrome image sized in millimetres.
 */
#include "EanBarcode.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

EanBarcode::EanBarcode(const QString &text)
    : codesL{QStringLiteral("0001101"), QStringLiteral("0011001"), QStringLiteral("0010011"),
             QStringLiteral("0111101"), QStringLiteral("0100011"), QStringLiteral("0110001"),
             QStringLiteral("0101111"), QStringLiteral("0111011"), QStringLiteral("0110111"),
             QStringLiteral("0001011")},
      codesG{QStringLiteral("0100111"), QStringLiteral("0110011"), QStringLiteral("0011011"),
             QStringLiteral("0100001"), QStringLiteral("0011101"), QStringLiteral("0111001"),
             QStringLiteral("0000101"), QStringLiteral("0010001"), QStringLiteral("0001001"),
             QStringLiteral("0010111")},
      codesR{QStringLiteral("1110010"), QStringLiteral("1100110"), QStringLiteral("1101100"),
             QStringLiteral("1000010"), QStringLiteral("1011100"), QStringLiteral("1001110"),
             QStringLiteral("1010000"), QStringLiteral("1000100"), QStringLiteral("1001000"),
             QStringLiteral("1110100")},
      firstDigitParity{QStringLiteral("000000"), QStringLiteral("001011"), QStringLiteral("001101"),
                       QStringLiteral("001110"), QStringLiteral("010011"), QStringLiteral("011001"),
                       QStringLiteral("011100"), QStringLiteral("010101"), QStringLiteral("010110"),
                       QStringLiteral("011010")},
      quietZone(QStringLiteral("000000000")),
      guardBars(QStringLiteral("101")),
      centreGuard(QStringLiteral("01010")),
      widthMM(37.29),
      heightMM(25.93),
      fontPointSize(8.0)
{
    setCode(text);
}

EanBarcode::~EanBarcode() = default;

// Any character that is not an ASCII digit counts as 0.
int EanBarcode::digitValue(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

QString EanBarcode::encodeDigits(const QString &digits, const QStringList &table) const
{
    QString out;
    out.reserve(digits.size() * 7);
    for (const QChar c : digits)
        out += table.at(digitValue(c));
    return out;
}

void EanBarcode::setCode(const QString &text)
{
    if (text.isEmpty())
        return;
    // Only the first 13 characters are kept before the check digit is appended. With 123456789012
    // the weights 1 and 3 alternate from the left, the sum is 92, and the check digit is (10 - 2)
    // % 10 = 8, giving 1234567890128.
    code = text.left(13);
    int sum = 0;
    for (int i = 0; i < code.size(); ++i)
        sum += digitValue(code.at(i)) * (i % 2 == 0 ? 1 : 3);
    code += QString::number((10 - sum % 10) % 10);
    // Character i of parity decides whether digit i + 1 of the left half is taken from the G table
    // (1) or the L table (0).
    parity = firstDigitParity.at(digitValue(code.at(0)));

    // The 113 modules lie as follows: 0–8 quiet zone, 9–11 guard, 12–53 the six left digits, 54–58
    // centre guard, 59–100 the six right digits, 101–103 guard, 104–112 quiet zone.
    modules = quietZone + guardBars;
    for (int i = 1; i <= 6 && i < code.size(); ++i)
        modules += encodeDigits(code.mid(i, 1), parity.at(i - 1) == QLatin1Char('1') ? codesG : codesL);
    modules += centreGuard + encodeDigits(code.mid(7, 6), codesR) + guardBars + quietZone;

    firstDigitText = code.left(1);
    leftDigitsText = code.mid(1, 6);
    rightDigitsText = code.mid(7, 6);
}

void EanBarcode::paint(const QRectF &rect, QPainter *painter, bool antialias)
{
    if (code.isEmpty() || !painter)
        return;
    painter->save();
    const int x = int(rect.x()), y = int(rect.y()), w = int(rect.width()), h = int(rect.height());
    // Viewport and window share the rectangle's integer size, so drawing uses pixels counted from
    // the rectangle's corner at one-to-one scale.
    painter->setViewport(x, y, w, h);
    painter->setWindow(0, 0, w, h);
    painter->fillRect(QRect(0, 0, w, h), Qt::white);

    // This is one module's width, since the symbol is 113 modules wide.
    const double m = rect.width() / 113.0;
    const double height = rect.height();
    painter->setRenderHint(QPainter::Antialiasing, antialias);
    painter->setRenderHint(QPainter::TextAntialiasing, antialias);
    const int dpi = painter->device() ? painter->device()->logicalDpiX() : 96;
    QFont font(QStringLiteral("arial"));
    font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    // The font scales with the rectangle. At 96 dpi the nominal 37.29 mm is about 140.9 pixels, so
    // a rectangle 282 pixels wide gives 8 × 282 / 140.9 ≈ 16 points.
    const double points = fontPointSize * rect.width() / (widthMM * dpi / 25.4);
    if (points > 0)
        font.setPointSizeF(points);
    painter->setFont(font);
    painter->setPen(QPen(Qt::black, 0, Qt::SolidLine));
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));

    // This is the line height of one character in the chosen font; the digit bars stop that far
    // above the bottom to leave room for the digits.
    const int t = int(painter->boundingRect(QRectF(), 0, modules.left(1)).height());

    // Bars: the encoded digits stop above the digit line, guards run the full height.
    painter->save();
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < modules.size(); ++i) {
        if (modules.at(i) != QLatin1Char('1'))
            continue;
        const bool shortBar = (i >= 13 && i <= 54) || (i >= 58 && i <= 100);
        painter->fillRect(QRectF(i * m, 0, m, shortBar ? height - t : height), Qt::black);
    }
    painter->restore();

    // Digits: the first in the left quiet zone, each half centred under its bars.
    const int flags = Qt::TextDontClip;
    const QRectF firstBox = painter->boundingRect(QRectF(), flags | Qt::AlignRight, firstDigitText);
    const double top = height - firstBox.height();
    // Zero-size boxes with TextDontClip anchor the text. The first digit ends at module 8 inside
    // the quiet zone, and the halves centre on modules 33 and 80, near the middles of the two
    // digit ranges.
    painter->drawText(QRectF(8 * m, top, 0, 0), flags | Qt::AlignRight, firstDigitText);
    painter->drawText(QRectF(33 * m, top, 0, 0), flags | Qt::AlignHCenter, leftDigitsText);
    painter->drawText(QRectF(80 * m, top, 0, 0), flags | Qt::AlignHCenter, rightDigitsText);

    painter->restore();
    // Once the painter has ended, the caller cannot paint with it any more.
    painter->end();
}

void EanBarcode::paintCode(const QRectF &rect, QPainter *painter, bool antialias, const QString &text)
{
    setCode(text);
    paint(rect, painter, antialias);
}

QImage EanBarcode::picture(int pixelsPerModule)
{
    if (code.isEmpty())
        return QImage();
    // At the minimum of 3 pixels per module, the image is 339 pixels wide at 9091 dots per metre
    // (339000 / 37.29, rounded). It is 235 pixels high (0.02593 × 9091, truncated).
    const int perModule = qMax(3, pixelsPerModule);
    const int width = 113 * perModule;
    const int dotsPerMeter = qRound(width * 1000.0 / widthMM);
    const int height = int(heightMM / 1000.0 * dotsPerMeter);
    QImage image(width, height, QImage::Format_Mono);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(QRectF(0, 0, width, height), &painter, false);
    return image;
}
