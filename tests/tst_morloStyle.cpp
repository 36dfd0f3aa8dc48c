/*
 * Tests a QStyle subclass by painting its check box and radio indicators into small images filled
 * with a colour the style never uses, then reading pixels back: the tick's darkest grey and size,
 * the frame's colours, that nothing is drawn for options that are not button options, the hover
 * fill, and the radio control's 2-pixel shift. Other cases compare it with the base style it hands
 * other elements to, put real widgets under it with a style sheet on top, and check that keyboard
 * focus leaves a visible mark on each kind of control at two font sizes. paintIndicator builds a
 * fresh style for every call, so no state carries from one data row to the next. StyledWindow
 * installs the style and a style sheet application-wide, and its destructor clears the sheet
 * again.
 */
#include "MorloStyle.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>

namespace {

const QColor background(255, 0, 255);  // a colour the style never paints
const QRect indicatorRect(2, 2, 13, 13);   // the base style's indicator size

// Picks which primitive paintIndicator asks for; the data columns hold it as an int, which
// indicator() casts back.
enum Kind { CheckBox, Radio };

// Any pixel still equal to background was left untouched by the style. The default 20x20 canvas
// holds indicatorRect (columns and rows 2 to 14) with room around it, so (0,0) and (19,19) lie
// outside the indicator.
QImage blank(QSize size = QSize(20, 20))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    return image;
}

// Each call makes its own MorloStyle and a QStyleOptionButton, so the style sees a real button
// option. The painter is ended before the image is returned, so all drawing is finished by then.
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
    // Starts at white's grey, so an image with no non-white pixel inside the frame reports 255 and
    // 0 pixels.
    int darkest = 255;
    int pixels = 0;
};

// Shrinking indicatorRect by one pixel on each side gives columns and rows 3 to 13, so the
// one-pixel frame is skipped. Every pixel that is not pure white is counted, so untouched
// background inside the box would count as tick too.
Tick tickOf(const QImage &image)
{
    Tick tick;
    const QRect inside = indicatorRect.adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure white is the box's fill, so it is neither counted nor allowed to lower darkest.
            if (c == QColor(Qt::white))
                continue;
            ++tick.pixels;
            tick.darkest = qMin(tick.darkest, qGray(c.rgb()));
        }
    return tick;
}

}

// Qt Test runs the private slots in the order they are declared, and a slot with a matching _data
// slot runs once for every row that slot adds.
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
    void focusShows_data();
    void focusShows();
    void focusOnRows_data();
    void focusOnRows();
};

// darkest is the expected darkest grey inside the frame, and -1 means no non-white pixel at all.
// Rows without State_Enabled stand for disabled widgets. As the rows expect, a check box's tick
// stays at grey 0 even when disabled, a pressed but unchecked box shows the tick only when
// enabled, and the radio's tick is grey 33 when enabled and 155 when disabled.
void tst_morloStyle::indicator_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("darkest");  // -1: no tick

    // Kept as ints so they can be combined with | and stored in int columns; indicator() turns
    // them back into a QStyle::State.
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

// Besides the colour, it checks the shape. There must be at least 20 tick pixels. The short stroke
// must pass (8,12), six right of the left edge and two above the bottom, with grey under 200. The
// long stroke must pass (12,5), two left of the right edge and three below the top, with grey
// under 230.
void tst_morloStyle::indicator()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(int, darkest);

    const QImage image = paintIndicator(Kind(kind), QStyle::State(state));
    const Tick tick = tickOf(image);
    // For rows without a tick, only the pixel count is checked; darkest stays 255 and is not
    // compared.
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

// With indicatorRect's centre at (8,8), it samples the middle of the top edge (8,2), the middle of
// the left edge (2,8), the centre, and the pixel just left of the box at (1,8). That last pixel
// must keep the background, so the frame does not spill out.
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

// The frame is expected in two greys by side: 208 on the top and left edges and 246 on the right
// and bottom. The corners (2,2) and (14,14) take the same colours as their sides.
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

// The elements MorloStyle draws for buttons. notAButton hands them a plain QStyleOption instead of
// a QStyleOptionButton.
void tst_morloStyle::notAButton_data()
{
    QTest::addColumn<bool>("primitive");
    QTest::addColumn<int>("element");
    QTest::newRow("check box indicator") << true << int(QStyle::PE_IndicatorCheckBox);
    QTest::newRow("radio indicator") << true << int(QStyle::PE_IndicatorRadioButton);
    QTest::newRow("radio button") << false << int(QStyle::CE_RadioButton);
}

// The state has On and MouseOver set, which would bring a tick or a hover fill with a button
// option. The image must still match the blank one pixel for pixel, so the style draws nothing at
// all for an option of the wrong type.
void tst_morloStyle::notAButton()
{
    QFETCH(bool, primitive);
    QFETCH(int, element);

    MorloStyle style;
    QStyleOption option;
    option.rect = indicatorRect;
    option.state = QStyle::State_Enabled | QStyle::State_On | QStyle::State_MouseOver;
    QImage image = blank();
    // QImage is implicitly shared: beginning to paint on image detaches it, so before keeps the
    // blank pixels to compare with.
    const QImage before = image;
    QPainter painter(&image);
    if (primitive)
        style.drawPrimitive(QStyle::PrimitiveElement(element), &option, &painter);
    else
        style.drawControl(QStyle::ControlElement(element), &option, &painter);
    painter.end();
    QCOMPARE(image, before);
}

// filled says whether the whole option rect is expected to be filled with the window colour made
// lighter. That happens only for an enabled radio button under the mouse, checked or not. Disabled
// radios and check boxes are not filled.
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

// The expected fill is the palette's Window colour (200,210,220) through lighter(104). The test
// reads only the bottom-right pixel (119,23) and compares rgba values, so the alpha must match
// too.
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

// firstPaintedColumn walks the columns from the left and, in each column, every row. It returns
// the first x holding any non-background pixel, or -1 if nothing was painted. Both styles get the
// same option, so the difference between the two results is the shift MorloStyle adds.
void tst_morloStyle::radioLabelNarrowed()
{
    // The base style gets the button 2 pixels narrower on both sides: its
    // indicator moves 2 pixels right of where the base style alone puts it.
    MorloStyle style;
    // baseStyle() gives the style MorloStyle hands its other work to; drawing through it directly
    // leaves MorloStyle's own drawing out.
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
    // Makes sure the base style painted something, so the 2-pixel offset is measured on real
    // drawing.
    QVERIFY(base >= 0);
    QCOMPARE(ours, base + 2);
}

// A down arrow stands for any element MorloStyle does not draw itself: its picture must equal the
// base style's. The image must also differ from blank(), so the test cannot pass by two empty
// pictures matching. The base style's name must be "windows", in any letter case.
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
    // One style instance goes to the row and to every button the lambdas add.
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
        // All the radios share one parent, so with auto-exclusivity on, checking the disabled one
        // would uncheck "on". Turning it off lets both stay checked, as the test needs.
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
    // The window is sized to its contents and must be exposed before grab() returns a rendered
    // picture.
    row.adjustSize();
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));

    const QImage picture = row.grab().toImage();
    // The row is saved only when VESK_PICTURES_DIR is set. The file name is fixed, so each run
    // overwrites it.
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!target.isEmpty())
        QVERIFY(picture.save(target + QStringLiteral("/morloStyle-row.png")));

    // The checked radio button shows a square indicator with a dark tick.
    const QImage radioPicture = radio->grab().toImage();
    // The darkest grey anywhere in the checked radio's picture must be 60 or below: the dark tick
    // shows even with the style sheet's padding and spacing applied.
    int darkest = 255;
    for (int y = 0; y < radioPicture.height(); ++y)
        for (int x = 0; x < radioPicture.height(); ++x)
            darkest = qMin(darkest, qGray(radioPicture.pixel(x, y)));
    QVERIFY2(darkest <= 60, qPrintable(QString::number(darkest)));
    QVERIFY(radioPicture.pixelColor(2, 2) != QColor(Qt::black));
}

namespace {

// How many pixels of two pictures of one widget differ.
int differing(const QImage &a, const QImage &b)
{
    // Pictures of different sizes count as entirely different, with the first image's area as the
    // count.
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The program's look: its style under its style sheet at the font size.
struct StyledWindow {
    explicit StyledWindow(int fontSize)
    {
        QApplication::setStyle(new MorloStyle);
        Settings look;
        look.fontFamily = QApplication::font().family();
        look.fontSize = fontSize;
        qApp->setStyleSheet(look.styleSheet());
        window.setObjectName(QStringLiteral("modalCenter"));
        layout = new QVBoxLayout(&window);
    }
    ~StyledWindow()
    {
        window.hide();
        qApp->setStyleSheet(QString());
    }
    // hasFocus() is true only inside the active window, so the focus checks in the tests need the
    // window active first.
    void show()
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QVBoxLayout *layout;
};

}

// Nine kinds of control at 10 pt and at 18 pt give 18 rows, each named like "spin box at 18 pt".
void tst_morloStyle::focusShows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fontSize");
    for (int size : {10, 18})
        for (const char *kind : {"line edit", "combo box", "editable combo box", "spin box", "dialog button",
                                 "panel button", "tick box", "radio button", "list"})
            QTest::addRow("%s at %d pt", kind, size) << QString::fromLatin1(kind) << size;
}

// The control is grabbed while another widget holds focus and again after Tab-reason focus. The
// focused picture must differ in at least twice the length of its shorter side; a 100x30 control
// needs 60 changed pixels. When focus moves back, the control must look exactly as it did before.
void tst_morloStyle::focusShows()
{
    QFETCH(QString, kind);
    QFETCH(int, fontSize);
    StyledWindow styled(fontSize);
    // Something else to hold the focus first.
    auto *other = new QLineEdit(&styled.window);
    styled.layout->addWidget(other);
    QWidget *control = nullptr;
    if (kind == "line edit") {
        control = new QLineEdit(QStringLiteral("Oslo"), &styled.window);
    } else if (kind.endsWith("combo box")) {
        auto *box = new QComboBox(&styled.window);
        box->setObjectName(QStringLiteral("boxLanguage"));
        box->addItems({QStringLiteral("English"), QStringLiteral("German")});
        box->setEditable(kind.startsWith("editable"));
        control = box;
    } else if (kind == "spin box") {
        auto *spin = new QSpinBox(&styled.window);
        // Without its arrows, the spin box is a bare number field.
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        control = spin;
    } else if (kind == "dialog button") {
        control = new QPushButton(QStringLiteral("&Save"), &styled.window);
        control->setObjectName(QStringLiteral("ctrl_Save"));
    } else if (kind == "panel button") {
        auto *tool = new QToolButton(&styled.window);
        tool->setObjectName(QStringLiteral("btn_Create"));
        tool->setText(QStringLiteral("Create"));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->setFocusPolicy(Qt::StrongFocus);
        control = tool;
    } else if (kind == "tick box") {
        control = new QCheckBox(QStringLiteral("In list"), &styled.window);
    } else if (kind == "radio button") {
        control = new QRadioButton(QStringLiteral("internal"), &styled.window);
    } else {
        auto *list = new QListWidget(&styled.window);
        list->addItems({QStringLiteral("Name"), QStringLiteral("Town")});
        control = list;
    }
    styled.layout->addWidget(control);
    styled.show();
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    const QImage without = control->grab().toImage();
    // As Tab brings it there.
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(control->hasFocus());
    const QImage with = control->grab().toImage();
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!target.isEmpty()) {
        // Spaces become dashes, so a row saves pictures such as focus-combo-box18-off.png and
        // focus-combo-box18-on.png.
        const QString name = QString(kind).replace(QLatin1Char(' '), QLatin1Char('-')) + QString::number(fontSize);
        QVERIFY(without.save(target + QStringLiteral("/focus-") + name + QStringLiteral("-off.png")));
        QVERIFY(with.save(target + QStringLiteral("/focus-") + name + QStringLiteral("-on.png")));
    }
    // A visible mark: at least an outline's worth of pixels along the edges.
    const int changed = differing(without, with);
    QVERIFY2(changed >= qMin(with.width(), with.height()) * 2, qPrintable(QString::number(changed)));
    // Gone again when the focus leaves.
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    // QTRY_COMPARE keeps retrying until the repaint after the focus change has removed the mark.
    QTRY_COMPARE(differing(without, control->grab().toImage()), 0);
}

void tst_morloStyle::focusOnRows_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("light row") << false;
    QTest::newRow("selected row") << true;
}

// Only row 1's rect in the viewport is grabbed, once with focus elsewhere and once with focus on
// the list. The first and last columns of that strip are compared row by row, and their changes
// must add up to at least the strip's height. The mark's colour is read at the left edge, halfway
// down.
void tst_morloStyle::focusOnRows()
{
    // The current row of a list in focus shows the focus in the light row
    // colour and in the selected one.
    QFETCH(bool, selected);
    StyledWindow styled(10);
    auto *other = new QLineEdit(&styled.window);
    auto *list = new QListWidget(&styled.window);
    list->addItems({QStringLiteral("Name"), QStringLiteral("Town"), QStringLiteral("Born")});
    styled.layout->addWidget(other);
    styled.layout->addWidget(list);
    styled.show();
    // Makes row 1 current: either without any selection (the light row) or selected as well.
    list->setCurrentRow(1, selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QRect row = list->visualItemRect(list->item(1));
    const QImage without = list->viewport()->grab(row).toImage();
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());
    const QImage with = list->viewport()->grab(row).toImage();
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!target.isEmpty()) {
        QVERIFY(without.save(target + QStringLiteral("/focus-row-%1-off.png").arg(int(selected))));
        QVERIFY(with.save(target + QStringLiteral("/focus-row-%1-on.png").arg(int(selected))));
    }
    // An outline round the row: its edges change, left and right.
    int edge = 0;
    for (int y = 0; y < with.height(); ++y)
        edge += (with.pixel(0, y) != without.pixel(0, y)) + (with.pixel(with.width() - 1, y) != without.pixel(with.width() - 1, y));
    QVERIFY2(edge >= with.height(), qPrintable(QString::number(edge)));
    // Dark on the light row, white on the selected one.
    const QColor mark = with.pixelColor(0, with.height() / 2);
    // QColor::lightness() runs from 0 to 255: above 200 counts as white on the selected row, below
    // 120 as dark on the light row.
    QVERIFY2(selected ? mark.lightness() > 200 : mark.lightness() < 120, qPrintable(mark.name()));
}

VESK_TEST_MAIN(tst_morloStyle)
#include "tst_morloStyle.moc"
