/*
 * Qt Test cases for three shared windows: sizeSavingDialog, which keeps a size per object name
 * under the INI settings file's Geometry group; percentProgress, a translated progress form; and
 * ctrlPopup, a popup that fades and deletes itself. TestDialog builds dialogs in the order
 * sizeSavingDialog needs: object name, layout and designed size first, then restoreSize. cleanup
 * deletes the settings file, or the folder standing in its place, after every test function and
 * data row. Because of this, each test starts with no stored sizes. The popup tests hold popups in
 * QPointer, so a self-deleted popup reads as null.
 */
#include "Settings.h"
#include "TestEnv.h"
#include "Translator.h"
#include "ctrlPopup.h"
#include "percentProgress.h"
#include "sizeSavingDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Content that would like 321 x 123 but can be made smaller.
class Content : public QWidget
{
public:
    using QWidget::QWidget;
    // 321 x 123 is the size the first-open tests expect after the fit; the small minimum keeps the
    // layout from holding the dialog at that size.
    QSize sizeHint() const override { return {321, 123}; }
    QSize minimumSizeHint() const override { return {10, 10}; }
};

// A dialog as the subclasses build one: the name first, then restoreSize.
class TestDialog : public sizeSavingDialog
{
public:
    // The 100 x 100 default lies below the content's hint, so a fit visibly changes the size;
    // stored receives restoreSize's result when given.
    explicit TestDialog(const QString &name, bool *stored = nullptr, const QSize &designed = QSize(100, 100))
    {
        // The size is stored under the object name, so the name must be set before restoreSize
        // reads it.
        setObjectName(name);
        auto *layout = new QVBoxLayout(this);
        // With no margins the layout adds nothing, so the fitted dialog is exactly the content's
        // 321 x 123.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Content(this));
        resize(designed);
        const bool result = restoreSize();
        if (stored)
            *stored = result;
    }
};

// Counts paint events that reach a watched object through the filter, and User events sent to the
// counter itself.
class Counter : public QObject
{
public:
    int paints = 0;
    int custom = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every event, paints included, go on to the watched label.
        return false;
    }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++custom;
            return true;
        }
        return QObject::event(e);
    }
};

// Reads the INI file directly under Geometry/<name>; a missing key gives an invalid QSize().
QSize storedSize(const QString &name)
{
    QSettings ini(Settings::fileName(), QSettings::IniFormat);
    return ini.value("Geometry/" + name).toSize();
}

}

class tst_sharedDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void dialogFlags();
    void firstOpenAdjusts();
    void firstOpenKeepsDesignedSize_data();
    void firstOpenKeepsDesignedSize();
    void sizeWrittenHoweverItEnds_data();
    void sizeWrittenHoweverItEnds();
    void reopeningRestores();
    void invalidStoredValue();
    void unwritableSettingsFile();
    void progressForm();
    void progressMaximumAndStep();
    void progressTextProcessedAtOnce();
    void popupConstruction();
    void popupWithoutAutoCloseStays();
    void popupFadeSteps();
    void popupClosesByItself();
    void popupClosesOnMousePress_data();
    void popupClosesOnMousePress();
};

// rmdir removes the folder unwritableSettingsFile makes, and remove removes a normal file; each
// fails quietly in the other case.
void tst_sharedDialogs::cleanup()
{
    QDir().rmdir(Settings::fileName());
    QFile::remove(Settings::fileName());
}

void tst_sharedDialogs::dialogFlags()
{
    TestDialog d("modalFlags");
    QCOMPARE(d.windowType(), Qt::Drawer);
    QVERIFY(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

void tst_sharedDialogs::firstOpenAdjusts()
{
    bool stored = true;
    TestDialog d("modalFirst", &stored);
    QVERIFY(!stored);
    // QTRY_COMPARE below spins the event loop until the fit lands, or until it times out.
    QCOMPARE(d.size(), QSize(100, 100)); // the fit waits for the event loop
    d.show();
    QTRY_COMPARE(d.size(), QSize(321, 123));
    // The first-open fit alone creates no settings file.
    QVERIFY(!QFile::exists(Settings::fileName()));
}

void tst_sharedDialogs::firstOpenKeepsDesignedSize_data()
{
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<QSize>("opened"); // the content would like 321 x 123
    QTest::newRow("larger than the content") << QSize(400, 150) << QSize(400, 150);
    // Each side opens at the larger of designed and hinted: 349 vs 321 keeps 349, and 101 vs 123
    // takes 123.
    QTest::newRow("wider, not as tall") << QSize(349, 101) << QSize(349, 123);
    QTest::newRow("taller, not as wide") << QSize(200, 300) << QSize(321, 300);
}

void tst_sharedDialogs::firstOpenKeepsDesignedSize()
{
    // A dialog never opens below the size it was designed with.
    QFETCH(QSize, designed);
    QFETCH(QSize, opened);
    TestDialog d("modalDesigned", nullptr, designed);
    d.show();
    QTRY_COMPARE(d.size(), opened);
}

void tst_sharedDialogs::sizeWrittenHoweverItEnds_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("accepted") << 0;
    QTest::newRow("rejected") << 1;
    QTest::newRow("closed") << 2;
}

void tst_sharedDialogs::sizeWrittenHoweverItEnds()
{
    QFETCH(int, how);
    const QString name = QStringLiteral("formModal_3_%1").arg(how);
    TestDialog d(name);
    d.show();
    QTRY_COMPARE(d.size(), QSize(321, 123));
    // This size differs from both the designed and the fitted size, so the stored value can only
    // come from this resize.
    d.resize(400, 250);
    if (how == 0)
        d.accept();
    else if (how == 1)
        d.reject();
    else
        d.close();
    // All three endings store the size at once, with no event loop run.
    QCOMPARE(storedSize(name), QSize(400, 250));
    // Each name has a key of its own.
    QCOMPARE(QSettings(Settings::fileName(), QSettings::IniFormat).childGroups(), QStringList{"Geometry"});
    // A name never opened has no key, so it reads back as an invalid size.
    QCOMPARE(storedSize("formModal_3_9"), QSize());
}

void tst_sharedDialogs::reopeningRestores()
{
    {
        TestDialog d("modalOptions");
        d.show();
        d.resize(410, 260);
        // The scope ends here and destroys d, so the next dialog is built fresh and must read the
        // file.
        d.reject();
    }
    bool stored = false;
    TestDialog again("modalOptions", &stored);
    QVERIFY(stored);
    // restoreSize applies the stored size in the constructor, before any show.
    QCOMPARE(again.size(), QSize(410, 260));
    again.show();
    QCoreApplication::processEvents();
    QCOMPARE(again.size(), QSize(410, 260)); // no fit after a restore
    QFile ini(Settings::fileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // QSettings in IniFormat writes a QSize as @Size(width height).
    QVERIFY(ini.readAll().contains("modalOptions=@Size(410 260)"));
}

void tst_sharedDialogs::invalidStoredValue()
{
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        // Neither value is a usable size: a plain string, and a size with negative sides.
        ini.setValue("Geometry/modalConst", "abc");
        ini.setValue("Geometry/modalObjList", QSize(-5, -5));
    }
    for (const char *name : {"modalConst", "modalObjList"}) {
        bool stored = false;
        TestDialog d(QLatin1String(name), &stored);
        // restoreSize reports true because the key exists; the dialog still falls back to the
        // content fit.
        QVERIFY(stored); // something was stored, though no size
        d.show();
        QTRY_COMPARE(d.size(), QSize(321, 123));
    }
}

void tst_sharedDialogs::unwritableSettingsFile()
{
    // A folder at the settings path cannot be read or written as the INI file, so restoreSize
    // reports false.
    QVERIFY(QDir().mkdir(Settings::fileName()));
    bool stored = true;
    TestDialog d("modalFolder", &stored);
    QVERIFY(!stored);
    d.show();
    QTRY_COMPARE(d.size(), QSize(321, 123));
    d.reject(); // dropped without harm
    // The write at reject leaves the folder in place.
    QVERIFY(QFileInfo(Settings::fileName()).isDir());
}

void tst_sharedDialogs::progressForm()
{
    Translator t;
    t.table.insert("Loading", "Laden");
    t.table.insert("Cancel", "Abbrechen");
    QWidget window;
    percentProgress p(&window, &t);
    QCOMPARE(p.objectName(), QString("percentProgress"));
    QCOMPARE(p.size(), QSize(254, 181));
    QCOMPARE(p.text(), QString("Laden"));
    auto *cancel = p.findChild<QPushButton *>("ctrl_Cancel");
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QString("Abbrechen"));
    auto *bar = p.findChild<QProgressBar *>("progressBar");
    // QVERIFY2 reports the missing frame's name on failure.
    QVERIFY(bar && !bar->isTextVisible());
    for (const char *frame : {"top", "frameButton_2", "frameProgress", "frameButton", "button"})
        QVERIFY2(p.findChild<QFrame *>(frame), frame);

    window.show();
    p.show();
    QSignalSpy spy(&p, &percentProgress::CancelSignal);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    p.setCancelVisible(false);
    QVERIFY(!cancel->isVisible());
    p.setCancelVisible(true);
    QVERIFY(cancel->isVisible());

    // Without a translator the English texts stay.
    percentProgress plain(&window, nullptr);
    QCOMPARE(plain.text(), QString("Loading"));
}

void tst_sharedDialogs::progressMaximumAndStep()
{
    percentProgress p(nullptr, nullptr);
    // Before setMaximum the value reads 1; setMaximum resets it to 0.
    QCOMPARE(p.value(), 1);
    p.setMaximum(5);
    QCOMPARE(p.value(), 0);
    QCOMPARE(p.maximum(), 5);
    for (int i = 0; i < 3; ++i)
        p.step();
    QCOMPARE(p.value(), 3);
    // Lowering the maximum also resets the value to 0, rather than leaving 3 above 2.
    p.setMaximum(2);
    QCOMPARE(p.value(), 0);
    QCOMPARE(p.maximum(), 2);
    p.step();
    p.step();
    // Three steps on a maximum of 2 end at 2.
    p.step(); // past the end the bar stays full
    QCOMPARE(p.value(), 2);
}

void tst_sharedDialogs::progressTextProcessedAtOnce()
{
    QWidget window;
    window.resize(400, 300);
    percentProgress p(&window, nullptr);
    window.show();
    // The window must be exposed so the title label can really paint.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *title = p.findChild<QLabel *>("labelTitle");
    Counter counter;
    title->installEventFilter(&counter);
    // This event stays queued unless something processes pending events; it counts as delivered
    // only if setText does so.
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    p.setText("Creating document");
    // Before the call returned: the posted event was delivered and the new
    // title painted, with no event loop run by the caller.
    QCOMPARE(counter.custom, 1);
    QVERIFY(counter.paints > 0);
    QCOMPARE(title->text(), QString("Creating document"));
}

void tst_sharedDialogs::popupConstruction()
{
    // true enables auto close; the text has 30 characters.
    QPointer<ctrlPopup> popup = new ctrlPopup(nullptr, "Record is out of filter range.", true);
    QCOMPARE(popup->objectName(), QString("ctrlPopup"));
    QCOMPARE(popup->windowType(), Qt::Popup);
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
    auto *label = popup->findChild<QLabel *>("labelText");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Record is out of filter range."));
    QCOMPARE(label->pos(), QPoint(20, 30));
    QCOMPARE(popup->opacity(), 1.0);
    QCoreApplication::processEvents();
    QVERIFY(!popup->isFading()); // 30 characters: the fade waits 1.5 s
    // WA_DeleteOnClose acts only on close, so a popup never closed is deleted here.
    delete popup;
}

void tst_sharedDialogs::popupWithoutAutoCloseStays()
{
    // With auto close off, no fade starts even for an empty text.
    QPointer<ctrlPopup> popup = new ctrlPopup(nullptr, QString(), false);
    popup->show();
    QCoreApplication::processEvents();
    QVERIFY(!popup->isFading());
    QVERIFY(popup->isVisible());
    delete popup;
}

void tst_sharedDialogs::popupFadeSteps()
{
    QPointer<ctrlPopup> popup = new ctrlPopup(nullptr, QString(), true);
    popup->show();
    // An empty text starts fading at once.
    QTRY_VERIFY(popup->isFading());
    // invokeMethod calls the slots by name through the meta-object. slowAccept restarts the fade
    // with opacity at 1.0.
    QMetaObject::invokeMethod(popup, "slowAccept"); // restart: no tick has come yet
    for (int i = 1; i < 20; ++i) {
        QMetaObject::invokeMethod(popup, "fade");
        QVERIFY(popup && popup->isVisible());
        // Each tick lowers opacity by 0.05; a tolerance is used because multiples of 0.05 are not
        // exact doubles.
        QVERIFY(qAbs(popup->opacity() - (1.0 - 0.05 * i)) < 1e-9);
    }
    QMetaObject::invokeMethod(popup, "fade"); // the 20th tick closes it
    QVERIFY(!popup || !popup->isVisible());
    // Close with WA_DeleteOnClose schedules deleteLater, and this runs that deletion without an
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(popup.isNull());
}

void tst_sharedDialogs::popupClosesByItself()
{
    QPointer<ctrlPopup> popup = new ctrlPopup(nullptr, "x", true);
    popup->show();
    // A one-character text waits, fades in 20 ticks and deletes itself; 20 s bounds the whole run.
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 20000);
}

void tst_sharedDialogs::popupClosesOnMousePress_data()
{
    QTest::addColumn<bool>("fading");
    QTest::newRow("waiting") << false;
    QTest::newRow("fading") << true;
}

void tst_sharedDialogs::popupClosesOnMousePress()
{
    QFETCH(bool, fading);
    // The fading row uses an empty text with auto close, which fades at once; the waiting row uses
    // auto close off, so it never fades.
    QPointer<ctrlPopup> popup = new ctrlPopup(nullptr, fading ? QString() : QString("Stay"), fading);
    popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    if (fading) {
        QTRY_VERIFY(popup->isFading());
        // One tick puts opacity below 1 before the press.
        QMetaObject::invokeMethod(popup, "fade");
    }
    // The press lands inside the popup, at 5,5 from its top left.
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!popup || !popup->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(popup.isNull());
}

VESK_TEST_MAIN(tst_sharedDialogs)
#include "tst_sharedDialogs.moc"
