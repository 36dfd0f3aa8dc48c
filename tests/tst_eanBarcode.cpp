#include "EanBarcode.h"
#include "TestEnv.h"

#include <QImage>
#include <QPainter>

namespace {

// What "zint --dump -b 13 -d <12 digits>" prints: the 95 modules from the
// left guard to the right guard, as hexadecimal with padding after the last.
QString zintModules(const QString &dump)
{
    QString bits;
    for (const QString &byte : dump.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bits += QStringLiteral("%1").arg(byte.toUInt(nullptr, 16), 8, 2, QLatin1Char('0'));
    return bits.left(95);
}

bool dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

const QString quiet = QStringLiteral("000000000");

}

class tst_eanBarcode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesAsZint_data();
    void encodesAsZint();
    void thirteenDigits();
    void shortCode();
    void notDigits();
    void emptyText();
    void paintsOnePixelModules();
    void paintsScaled();
    void paintsIntoRectangle();
    void nominalPicture();
    void emptyCodePaintsNothing();
};

void tst_eanBarcode::encodesAsZint_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("zint");
    QTest::newRow("first digit 1") << "123456789012" << "1234567890128" << "A4 DE 9D 62 14 8A A4 74 E5 9B 64 8A";
    QTest::newRow("first digit 4") << "400638133393" << "4006381333931" << "A3 53 AF 7A 25 9A A1 42 85 D2 16 6A";
    QTest::newRow("all set A") << "000000000000" << "0000000000000" << "A3 46 8D 1A 34 6A B9 72 E5 CB 97 2A";
    QTest::newRow("first digit 5") << "590123412345" << "5901234123457" << "A2 D3 B3 26 F4 EA B3 6C 85 72 74 4A";
    QTest::newRow("first digit 9") << "978020137962" << "9780201379624" << "AE C4 A7 26 9C CA A1 44 E9 43 65 CA";
    QTest::newRow("first digit 8") << "871125300120" << "8711253001202" << "AE D9 99 36 E5 EA B9 72 CD B3 96 CA";
}

void tst_eanBarcode::encodesAsZint()
{
    QFETCH(QString, digits);
    QFETCH(QString, code);
    QFETCH(QString, zint);
    const EanBarcode ean(digits);
    QCOMPARE(ean.code, code);
    QCOMPARE(ean.modules.size(), 113);
    QCOMPARE(ean.modules.left(9), quiet);
    QCOMPARE(ean.modules.mid(9, 95), zintModules(zint));
    QCOMPARE(ean.modules.right(9), quiet);
    QCOMPARE(ean.parity, ean.firstDigitParity.at(code.left(1).toInt()));
    QCOMPARE(ean.firstDigitText, code.left(1));
    QCOMPARE(ean.leftDigitsText, code.mid(1, 6));
    QCOMPARE(ean.rightDigitsText, code.mid(7, 6));
}

void tst_eanBarcode::thirteenDigits()
{
    // A complete number encodes its own 13 digits; the digit appended after
    // them is neither encoded nor drawn.
    const EanBarcode twelve(QStringLiteral("123456789012"));
    EanBarcode full(QStringLiteral("1234567890128999"));
    QCOMPARE(full.code, QStringLiteral("12345678901280"));
    QCOMPARE(full.modules, twelve.modules);
    QCOMPARE(full.rightDigitsText, QStringLiteral("890128"));

    // Reused for another text, it replaces everything.
    full.setCode(QStringLiteral("400638133393"));
    QCOMPARE(full.code, QStringLiteral("4006381333931"));
    QCOMPARE(full.modules.mid(9, 95), zintModules(QStringLiteral("A3 53 AF 7A 25 9A A1 42 85 D2 16 6A")));
}

void tst_eanBarcode::shortCode()
{
    const EanBarcode ean(QStringLiteral("12345"));
    QCOMPARE(ean.code, QStringLiteral("123453"));
    QCOMPARE(ean.modules.size(), 64);
    // Leading 1 selects A A B A B for the five left digits 2 3 4 5 3.
    QCOMPARE(ean.modules, quiet + QStringLiteral("101") + QStringLiteral("0010011") + QStringLiteral("0111101") +
                              QStringLiteral("0011101") + QStringLiteral("0110001") + QStringLiteral("0100001") +
                              QStringLiteral("01010") + QStringLiteral("101") + quiet);
    QCOMPARE(ean.firstDigitText, QStringLiteral("1"));
    QCOMPARE(ean.leftDigitsText, QStringLiteral("23453"));
    QCOMPARE(ean.rightDigitsText, QString());
}

void tst_eanBarcode::notDigits()
{
    // Other characters count as 0 in the check digit and the bars and are
    // shown as they are.
    const EanBarcode letters(QStringLiteral("ab0000000000"));
    const EanBarcode zeros(QStringLiteral("000000000000"));
    QCOMPARE(letters.code, QStringLiteral("ab00000000000"));
    QCOMPARE(letters.modules, zeros.modules);
    QCOMPARE(letters.firstDigitText, QStringLiteral("a"));
    QCOMPARE(letters.encodeDigits(QStringLiteral("7x"), letters.codesR), QStringLiteral("10001001110010"));
}

void tst_eanBarcode::emptyText()
{
    EanBarcode ean{QString()};
    QCOMPARE(ean.code, QString());
    QCOMPARE(ean.modules, QString());
    ean.setCode(QStringLiteral("590123412345"));
    ean.setCode(QString());
    QCOMPARE(ean.code, QStringLiteral("5901234123457"));
}

void tst_eanBarcode::paintsOnePixelModules()
{
    QImage image(113, 80, QImage::Format_RGB32);
    image.fill(Qt::red);
    EanBarcode ean(QStringLiteral("123456789012"));
    QPainter painter(&image);
    ean.paint(QRectF(0, 0, 113, 80), &painter, false);
    QVERIFY(!painter.isActive());

    // Every pixel is black or white; the top row is exactly the modules.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            QVERIFY2(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    for (int x = 0; x < 113; ++x)
        QCOMPARE(dark(image, x, 0), ean.modules.at(x) == QLatin1Char('1'));

    // Guard bars run the full height; the bars of the digits stop above
    // the digit line, and the bottom row under them is white.
    const int bottom = image.height() - 1;
    for (int x : {9, 11, 55, 57, 101, 103})
        QVERIFY2(dark(image, x, bottom), qPrintable(QString::number(x)));
    int shortBars = 0;
    for (int x = 12; x <= 100; ++x) {
        if ((x >= 54 && x <= 58) || ean.modules.at(x) != QLatin1Char('1'))
            continue;
        ++shortBars;
        QVERIFY(dark(image, x, 40));
        QVERIFY2(!dark(image, x, bottom), qPrintable(QString::number(x)));
    }
    QVERIFY(shortBars > 24);
    // The right quiet zone stays white from top to bottom.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 104; x < 113; ++x)
            QVERIFY(!dark(image, x, y));
    // Some digit pixels stand under the short bars.
    bool digits = false;
    for (int y = 60; y < bottom && !digits; ++y)
        for (int x = 60; x < 100 && !digits; ++x)
            digits = dark(image, x, y) && !dark(image, x, 0);
    QVERIFY(digits);
}

void tst_eanBarcode::paintsScaled()
{
    QImage image(226, 120, QImage::Format_RGB32);
    EanBarcode ean(QStringLiteral("400638133393"));
    QPainter painter(&image);
    ean.paint(QRectF(0, 0, 226, 120), &painter, false);
    for (int x = 0; x < 226; ++x)
        QCOMPARE(dark(image, x, 0), ean.modules.at(x / 2) == QLatin1Char('1'));
    for (int x : {202, 203, 206, 207})
        QVERIFY(dark(image, x, 119));
}

void tst_eanBarcode::paintsIntoRectangle()
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::red);
    EanBarcode ean(QStringLiteral("123"));
    QPainter painter(&image);
    ean.paintCode(QRectF(40.7, 20.2, 113, 80), &painter, true, QStringLiteral("000000000000"));
    QCOMPARE(ean.code, QStringLiteral("0000000000000"));
    QVERIFY(!painter.isActive());
    // The symbol fills the rectangle, whole pixels from its truncated corner;
    // around it nothing is painted.
    for (int x = 0; x < 113; ++x)
        QCOMPARE(dark(image, 40 + x, 20), ean.modules.at(x) == QLatin1Char('1'));
    QCOMPARE(image.pixel(40, 20), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(152, 99), qRgb(255, 255, 255));
    for (const QPoint p : {QPoint(39, 20), QPoint(40, 19), QPoint(153, 60), QPoint(100, 100), QPoint(0, 0)})
        QCOMPARE(image.pixel(p), qRgb(255, 0, 0));
}

void tst_eanBarcode::nominalPicture()
{
    // As a filler makes it: 37.29 mm by 25.93 mm at the picture's own
    // resolution, monochrome, painted without antialiasing.
    QImage image(1, 1, QImage::Format_Mono);
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(11811);
    EanBarcode ean(QStringLiteral("590123412345"));
    const int w = int(ean.widthMM / 1000.0 * image.dotsPerMeterX());
    const int h = int(ean.heightMM / 1000.0 * image.dotsPerMeterY());
    QCOMPARE(w, 440);
    QCOMPARE(h, 306);
    image = QImage(w, h, QImage::Format_Mono);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(0);
    QPainter painter(&image);
    ean.paint(QRectF(0, 0, w, h), &painter, false);
    QVERIFY(!painter.isActive());

    const double m = w / 113.0;
    auto column = [m](int module) { return int((module + 0.5) * m); };
    for (int i = 0; i < 113; ++i)
        QCOMPARE(dark(image, column(i), 0), ean.modules.at(i) == QLatin1Char('1'));
    const int bar = int(ean.modules.indexOf(QLatin1Char('1'), 13));
    QVERIFY(dark(image, column(9), h - 1));
    QVERIFY(!dark(image, column(bar), h - 1));

    // The digits have 8 points at the nominal width: about 33 pixels at
    // 300 dpi, so the short bars end one line of that font above the bottom
    // (1.1 to 1.5 times that, after the font that stands in for Arial).
    int shortEnd = 0;
    while (shortEnd < h && dark(image, column(bar), shortEnd))
        ++shortEnd;
    const int textHeight = h - shortEnd;
    QVERIFY2(textHeight >= 28 && textHeight <= 50, qPrintable(QString::number(textHeight)));
}

void tst_eanBarcode::emptyCodePaintsNothing()
{
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    EanBarcode ean{QString()};
    QPainter painter(&image);
    ean.paint(QRectF(0, 0, 50, 50), &painter, false);
    QVERIFY(painter.isActive());
    painter.end();
    QCOMPARE(image.pixel(25, 25), qRgb(255, 0, 0));
}

VESK_TEST_MAIN(tst_eanBarcode)
#include "tst_eanBarcode.moc"
