/*
 * Checks that the program's bundled pictures exist as Qt resources, decode, and have the expected
 * sizes and transparency. Each data function fills rows, and QTest runs the matching test once per
 * row. formats confirms that png, ico and gif readers are present, so a later load failure points
 * at the picture and not at a missing plugin. picture loads single images, and iconSizes walks
 * every image inside a multi-size ico. busyIndicator steps through the animated gif.
 * styleSheetArrows renders real widgets under a style sheet and counts bluish grey pixels to show
 * that the arrow pictures were drawn.
 */
#include "TestEnv.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMovie>
#include <QSpinBox>

// Every picture the program names is among its resources and loads.
class tst_pictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats();
    void picture_data();
    void picture();
    void iconSizes_data();
    void iconSizes();
    void busyIndicator_data();
    void busyIndicator();
    void styleSheetArrows();
};

void tst_pictures::formats()
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char *format : {"png", "ico", "gif"})
        QVERIFY2(formats.contains(format), format);
}

void tst_pictures::picture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");  // of the picture a plain load gives

    // Sizes shared by several groups of rows: 48 by 48 for buttons, 48 by 32 for flags and 16 by
    // 16 for small icons.
    const QSize button(48, 48), flag(48, 32), small(16, 16);
    for (const char *name : {"obj.png", "html.png", "word.png", "word2.png", "excel.png", "excel2.png"})
        QTest::newRow(name) << QStringLiteral(":/img/img/%1").arg(QLatin1String(name)) << button;
    QTest::newRow("folder.png") << ":/img/img/folder.png" << QSize(32, 32);
    for (const char *name : {"gb", "ru", "ua"})
        QTest::newRow(name) << QStringLiteral(":/img/img/%1.png").arg(QLatin1String(name)) << flag;
    // A plain QImage load of an ico reads its first image, which iconSizes_data lists as 96 for
    // this file.
    QTest::newRow("pen.ico") << ":/img/img/pen.ico" << QSize(96, 96);
    for (const char *name : {"string", "number", "date", "radio", "object", "label"})
        QTest::newRow(name) << QStringLiteral(":/field/img/field/%1.ico").arg(QLatin1String(name)) << small;
    for (const char *name : {"btn_down", "btn_down_dis", "btn_right", "btn_right_dis"})
        QTest::newRow(name) << QStringLiteral(":/btn/img/%1.ico").arg(QLatin1String(name)) << small;
    for (const char *name : {"btn_sup", "btn_sup_dis", "btn_sdown", "btn_sdown_dis"})
        QTest::newRow(name) << QStringLiteral(":/btn/img/%1.ico").arg(QLatin1String(name)) << QSize(12, 12);
    for (const char *name : {"c_close", "c_close_light", "c_edit", "c_edit_light", "c_save", "c_save_light"})
        QTest::newRow(name) << QStringLiteral(":/pic/img/%1.ico").arg(QLatin1String(name)) << small;
    // For the animated gif, a plain load gives its first frame.
    QTest::newRow("progress.gif") << ":/gif/img/progress.gif" << QSize(32, 32);
}

void tst_pictures::picture()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // Checking existence first means a missing resource fails with its own message, not as a null
    // image.
    QVERIFY(QFile::exists(path));
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    // Drawn on a transparent ground, with something on it.
    QVERIFY(image.hasAlphaChannel());
    // For a 32 by 32 picture this tests pixel (16, 16). Any path containing "progress" skips the
    // centre check.
    QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).alpha() > 0 || path.contains(u"progress"));
}

void tst_pictures::iconSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("logo") << ":/img/img/pen.ico" << QList<int>{96, 64, 48, 32, 16};
    QTest::newRow("field kind") << ":/field/img/field/date.ico" << QList<int>{16, 24, 32, 48};
    QTest::newRow("arrow") << ":/btn/img/btn_down.ico" << QList<int>{16, 24};
    QTest::newRow("spin arrow") << ":/btn/img/btn_sdown_dis.ico" << QList<int>{12, 8, 16};
    QTest::newRow("picture button") << ":/pic/img/c_edit_light.ico" << QList<int>{16, 24, 32};
}

void tst_pictures::iconSizes()
{
    QFETCH(QString, path);
    QFETCH(QList<int>, sizes);
    // The do-while reads the current image before jumping, so a file holding a single image still
    // yields one entry.
    QImageReader reader(path);
    QList<int> found;
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        // Each image must be square, so its width alone records its size.
        QCOMPARE(image.width(), image.height());
        found << image.width();
    } while (reader.jumpToNextImage());
    // The list comparison also checks order, which is the order the images are stored in the file.
    QCOMPARE(found, sizes);
    // An icon takes every size, so each place gets a sharp one.
    QIcon icon(path);
    // The icon built from the same file must offer as many sizes as the reader found.
    QCOMPARE(icon.availableSizes().size(), sizes.size());
}

void tst_pictures::busyIndicator_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("absolute") << ":/gif/img/progress.gif";
    // The same resource spelled without the slash after the colon must also open as a valid movie.
    QTest::newRow("without the first slash") << ":gif/img/progress.gif";
}

void tst_pictures::busyIndicator()
{
    QFETCH(QString, path);
    QMovie movie(path);
    QVERIFY(movie.isValid());
    QCOMPARE(movie.frameCount(), 8);
    // Starting from frame 0 and jumping four times lands on frame 4 of the 8, which must differ
    // from the first frame.
    QVERIFY(movie.jumpToFrame(0));
    const QImage first = movie.currentImage();
    for (int i = 0; i < 4; ++i)
        QVERIFY(movie.jumpToNextFrame());
    QVERIFY(movie.currentImage() != first);
    // The corners are transparent.
    QCOMPARE(first.pixelColor(0, 0).alpha(), 0);
}

void tst_pictures::styleSheetArrows()
{
    // The style sheet's arrows find their pictures: the combo box arrow shows
    // the resting grey, the spin box the small arrows.
    QWidget row;
    // A style sheet set on the parent applies to the combo box and spin box created inside it.
    row.setStyleSheet(QStringLiteral(
        "QComboBox::down-arrow { image: url(:/btn/img/btn_down_dis.ico); }"
        "QSpinBox::up-arrow { image: url(:/btn/img/btn_sup_dis.ico); }"
        "QSpinBox::down-arrow { image: url(:/btn/img/btn_sdown_dis.ico); }"));
    auto *layout = new QHBoxLayout(&row);
    auto *combo = new QComboBox(&row);
    combo->addItem(QStringLiteral("English"));
    layout->addWidget(combo);
    auto *spin = new QSpinBox(&row);
    layout->addWidget(spin);
    row.show();
    // The widgets have to be exposed before grab() renders them with the style applied.
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    // The screenshot is written only when VESK_PICTURES_DIR is set, for inspection by eye.
    if (!target.isEmpty())
        QVERIFY(row.grab().save(target + QStringLiteral("/arrows.png")));

    const auto countGrey = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                // Our grey is slightly blue; the toolkit's own greys are not.
                const QColor c = image.pixelColor(x, y);
                // The boolean adds 1 or 0. For example, (150, 150, 170) has blue minus red 20 and
                // qGray 153, so it counts. (240, 240, 250) has qGray 241, at or above 235, so it
                // does not.
                count += c.blue() - c.red() >= 10 && qGray(c.rgb()) < 235;
            }
        return count;
    };
    // At least 4 matching pixels in each widget show that its arrow picture was drawn.
    QVERIFY(countGrey(combo->grab().toImage()) >= 4);
    QVERIFY(countGrey(spin->grab().toImage()) >= 4);
}

VESK_TEST_MAIN(tst_pictures)
#include "tst_pictures.moc"
