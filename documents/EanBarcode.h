#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// An EAN-13 symbol: completes any text with a check digit, turns it into
// modules and paints bars and digits into a rectangle of any paint device,
// everything scaled to the rectangle's width.
class EanBarcode
{
public:
    explicit EanBarcode(const QString &text);
    ~EanBarcode();

    // Replaces the code; an empty text changes nothing.
    void setCode(const QString &text);
    QString encodeDigits(const QString &digits, const QStringList &table) const;
    // Draws the symbol filling rect, then ends the painter. With no code
    // nothing is drawn and the painter is left as it is.
    void paint(const QRectF &rect, QPainter *painter, bool antialias);
    void paintCode(const QRectF &rect, QPainter *painter, bool antialias, const QString &text);
    // The picture a filler inserts: widthMM by heightMM, monochrome, drawn at
    // a whole number of pixels per module (3 or more) with that resolution
    // stored in the image, so that the printed size holds and a reader finds
    // sharp bars. A null image when there is no code.
    QImage picture(int pixelsPerModule = 3);

    QStringList codesL;
    QStringList codesG;
    QStringList codesR;
    QStringList firstDigitParity;
    QString quietZone;
    QString guardBars;
    QString centreGuard;
    double widthMM;
    double heightMM;
    double fontPointSize;
    QString code;
    QString parity;
    QString modules;
    QString firstDigitText;
    QString leftDigitsText;
    QString rightDigitsText;

private:
    static int digitValue(QChar c);
};
