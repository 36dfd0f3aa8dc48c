#include "MorloStyle.h"
#include "TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>

namespace {

const QColor background(255, 0, 255);  // a colour the style never paints
const QRect indicatorRect(2, 2, 13, 13);   // the base style's indicator size

enum Kind { CheckBox, Radio };

QImage blank(QSize size = QSize(20, 20))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    return image;
}

QImage paintIndicator(Kind kind, QStyle::State state)
{
    MorloStyle style;
    QStyleOptionButton option;
    option.rect = indicatorRect;
    option.state = state;
    QImage image = blank();
    QPainter painter(&image);
    style.drawPrimitive(kind == CheckBox ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, &option,
                        &painter);
    painter.end();
    return image;
}

// The darkest grey inside the box's frame, and how many pixels there are
// darker than the white background: the tick's colour and its size.
struct Tick {
    int darkest = 255;
    int pixels = 0;
};

Tick tickOf(const QImage &image)
{
    Tick tick;
    const QRect inside = indicatorRect.adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::white))
                continue;
            ++tick.pixels;
            tick.darkest = qMin(tick.darkest, qGray(c.rgb()));
        }
    return tick;
}

}

class tst_morloStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indicator_data();
    void indicator();
    void checkBoxFrame();
    void radioFrame();
    void notAButton_data();
    void notAButton();
    void hover_data();
    void hover();
    void radioLabelNarrowed();
    void baseStyleDrawsTheRest();
    void widgetsUseTheIndicators();
};

void tst_morloStyle::indicator_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("darkest");  // -1: no tick

    const int on = QStyle::State_On, off = QStyle::State_Off, enabled = QStyle::State_Enabled,
              sunken = QStyle::State_Sunken, partly = QStyle::State_NoChange;
    QTest::newRow("box checked") << int(CheckBox) << (enabled | on) << 0;
    QTest::newRow("box checked disabled") << int(CheckBox) << on << 0;
    QTest::newRow("box unchecked") << int(CheckBox) << (enabled | off) << -1;
    QTest::newRow("box unchecked disabled") << int(CheckBox) << off << -1;
    QTest::newRow("box pressed") << int(CheckBox) << (enabled | off | sunken) << 0;
    QTest::newRow("box pressed disabled") << int(CheckBox) << (off | sunken) << -1;
    QTest::newRow("box partly checked") << int(CheckBox) << (enabled | partly) << 0;
    QTest::newRow("box partly checked disabled") << int(CheckBox) << partly << 0;
    QTest::newRow("radio checked") << int(Radio) << (enabled | on) << 33;
    QTest::newRow("radio checked disabled") << int(Radio) << on << 155;
    QTest::newRow("radio unchecked") << int(Radio) << (enabled | off) << -1;
    QTest::newRow("radio unchecked disabled") << int(Radio) << off << -1;
    QTest::newRow("radio pressed") << int(Radio) << (enabled | off | sunken) << 33;
    QTest::newRow("radio pressed disabled") << int(Radio) << (off | sunken) << -1;
}

void tst_morloStyle::indicator()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(int, darkest);

    const QImage image = paintIndicator(Kind(kind), QStyle::State(state));
    const Tick tick = tickOf(image);
    if (darkest < 0) {
        QCOMPARE(tick.pixels, 0);
        return;
    }
    QCOMPARE(tick.darkest, darkest);
    // Both strokes: the short one left of the middle, the long one to the
    // top right corner.
    QVERIFY2(tick.pixels >= 20, qPrintable(QString::number(tick.pixels)));
    QVERIFY(qGray(image.pixel(indicatorRect.left() + 6, indicatorRect.bottom() - 2)) < 200);
    QVERIFY(qGray(image.pixel(indicatorRect.right() - 2, indicatorRect.top() + 3)) < 230);
    // Nothing outside the box.
    QCOMPARE(image.pixelColor(0, 0), background);
    QCOMPARE(image.pixelColor(19, 19), background);
}

void tst_morloStyle::checkBoxFrame()
{
    const QImage image = paintIndicator(CheckBox, QStyle::State_Enabled | QStyle::State_Off);
    // A white box with a grey rounded frame: the middle of each edge is grey,
    // the inside white.
    const QColor grey(155, 155, 155);
    QCOMPARE(image.pixelColor(indicatorRect.center().x(), indicatorRect.top()), grey);
    QCOMPARE(image.pixelColor(indicatorRect.left(), indicatorRect.center().y()), grey);
    QCOMPARE(image.pixelColor(indicatorRect.center()), QColor(Qt::white));
    QCOMPARE(image.pixelColor(indicatorRect.left() - 1, indicatorRect.center().y()), background);
}

void tst_morloStyle::radioFrame()
{
    const QImage image = paintIndicator(Radio, QStyle::State_Enabled | QStyle::State_Off);
    const QPoint mid = indicatorRect.center();
    QCOMPARE(image.pixelColor(indicatorRect.left(), mid.y()), QColor(208, 208, 208));
    QCOMPARE(image.pixelColor(mid.x(), indicatorRect.top()), QColor(208, 208, 208));
    QCOMPARE(image.pixelColor(indicatorRect.right(), mid.y()), QColor(246, 246, 246));
    QCOMPARE(image.pixelColor(mid.x(), indicatorRect.bottom()), QColor(246, 246, 246));
    QCOMPARE(image.pixelColor(mid), QColor(Qt::white));
    // A square, not a circle: the corners are painted too.
    QCOMPARE(image.pixelColor(indicatorRect.topLeft()), QColor(208, 208, 208));
    QCOMPARE(image.pixelColor(indicatorRect.bottomRight()), QColor(246, 246, 246));
}

void tst_morloStyle::notAButton_data()
{
    QTest::addColumn<bool>("primitive");
    QTest::addColumn<int>("element");
    QTest::newRow("check box indicator") << true << int(QStyle::PE_IndicatorCheckBox);
    QTest::newRow("radio indicator") << true << int(QStyle::PE_IndicatorRadioButton);
    QTest::newRow("radio button") << false << int(QStyle::CE_RadioButton);
}

void tst_morloStyle::notAButton()
{
    QFETCH(bool, primitive);
    QFETCH(int, element);

    MorloStyle style;
    QStyleOption option;
    option.rect = indicatorRect;
    option.state = QStyle::State_Enabled | QStyle::State_On | QStyle::State_MouseOver;
    QImage image = blank();
    const QImage before = image;
    QPainter painter(&image);
    if (primitive)
        style.drawPrimitive(QStyle::PrimitiveElement(element), &option, &painter);
    else
        style.drawControl(QStyle::ControlElement(element), &option, &painter);
    painter.end();
    QCOMPARE(image, before);
}

void tst_morloStyle::hover_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("filled");

    const int hover = QStyle::State_MouseOver, enabled = QStyle::State_Enabled;
    QTest::newRow("radio hovered") << int(QStyle::CE_RadioButton) << (hover | enabled) << true;
    QTest::newRow("radio hovered and checked") << int(QStyle::CE_RadioButton) << (hover | enabled | QStyle::State_On)
                                               << true;
    QTest::newRow("radio hovered disabled") << int(QStyle::CE_RadioButton) << hover << false;
    QTest::newRow("radio not hovered") << int(QStyle::CE_RadioButton) << enabled << false;
    QTest::newRow("check box hovered") << int(QStyle::CE_CheckBox) << (hover | enabled) << false;
}

void tst_morloStyle::hover()
{
    QFETCH(int, element);
    QFETCH(int, state);
    QFETCH(bool, filled);

    MorloStyle style;
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 120, 24);
    option.state = QStyle::State(state);
    option.text = QStringLiteral("Choice");
    const QColor window(200, 210, 220);
    option.palette.setColor(QPalette::Window, window);
    QImage image = blank(option.rect.size());
    QPainter painter(&image);
    style.drawControl(QStyle::ControlElement(element), &option, &painter);
    painter.end();

    // The far right column lies outside what the base style draws.
    const QColor corner = image.pixelColor(option.rect.right(), option.rect.bottom());
    QCOMPARE(corner.rgba(), (filled ? window.lighter(104) : background).rgba());
}

void tst_morloStyle::radioLabelNarrowed()
{
    // The base style gets the button 2 pixels narrower on both sides: its
    // indicator moves 2 pixels right of where the base style alone puts it.
    MorloStyle style;
    QStyle *windows = style.baseStyle();
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 120, 24);
    option.state = QStyle::State_Enabled | QStyle::State_Off;
    option.text = QStringLiteral("Choice");

    auto firstPaintedColumn = [&](auto draw) {
        QImage image = blank(option.rect.size());
        QPainter painter(&image);
        draw(&painter);
        painter.end();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != background)
                    return x;
        return -1;
    };
    const int ours = firstPaintedColumn([&](QPainter *p) { style.drawControl(QStyle::CE_RadioButton, &option, p); });
    const int base = firstPaintedColumn([&](QPainter *p) { windows->drawControl(QStyle::CE_RadioButton, &option, p); });
    QVERIFY(base >= 0);
    QCOMPARE(ours, base + 2);
}

void tst_morloStyle::baseStyleDrawsTheRest()
{
    MorloStyle style;
    QStyle *windows = style.baseStyle();
    QCOMPARE(windows->name().toLower(), QStringLiteral("windows"));

    QStyleOption option;
    option.rect = QRect(0, 0, 20, 20);
    option.state = QStyle::State_Enabled;
    QImage ours = blank(), base = blank();
    {
        QPainter p(&ours);
        style.drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &p);
    }
    {
        QPainter p(&base);
        windows->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &p);
    }
    QCOMPARE(ours, base);
    QVERIFY(ours != blank());
}

void tst_morloStyle::widgetsUseTheIndicators()
{
    // Real widgets under the style, with a style sheet that styles radio
    // buttons on top: the indicators are still ours. The row is also kept
    // as a picture to look at.
    // Declared first, so it outlives the widgets that use it.
    MorloStyle morlo;
    MorloStyle *style = &morlo;
    QWidget row;
    row.setStyle(style);
    row.setStyleSheet(QStringLiteral("QRadioButton { padding: 2px 6px 3px 0; spacing: 5px; }"));
    row.setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(&row);
    const auto addBox = [&](const char *text, Qt::CheckState check, bool enabled) {
        auto *b = new QCheckBox(QString::fromLatin1(text), &row);
        b->setTristate(check == Qt::PartiallyChecked);
        b->setCheckState(check);
        b->setEnabled(enabled);
        b->setStyle(style);
        layout->addWidget(b);
    };
    const auto addRadio = [&](const char *text, bool checked, bool enabled) {
        auto *b = new QRadioButton(QString::fromLatin1(text), &row);
        b->setAutoExclusive(false);
        b->setChecked(checked);
        b->setEnabled(enabled);
        b->setStyle(style);
        layout->addWidget(b);
        return b;
    };
    addBox("checked", Qt::Checked, true);
    addBox("unchecked", Qt::Unchecked, true);
    addBox("partly", Qt::PartiallyChecked, true);
    addBox("disabled", Qt::Checked, false);
    QRadioButton *radio = addRadio("on", true, true);
    addRadio("off", false, true);
    addRadio("disabled", true, false);
    row.adjustSize();
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));

    const QImage picture = row.grab().toImage();
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!target.isEmpty())
        QVERIFY(picture.save(target + QStringLiteral("/morloStyle-row.png")));

    // The checked radio button shows a square indicator with a dark tick.
    const QImage radioPicture = radio->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < radioPicture.height(); ++y)
        for (int x = 0; x < radioPicture.height(); ++x)
            darkest = qMin(darkest, qGray(radioPicture.pixel(x, y)));
    QVERIFY2(darkest <= 60, qPrintable(QString::number(darkest)));
    QVERIFY(radioPicture.pixelColor(2, 2) != QColor(Qt::black));
}

VESK_TEST_MAIN(tst_morloStyle)
#include "tst_morloStyle.moc"
