#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "MorloStyle.h"
#include "Settings.h"
#include "TestEnv.h"
#include "areaList.h"
#include "csvObjects.h"
#include "formSdi.h"
#include "modalImport.h"
#include "quietMainWindow.h"

#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

// Windows that open with no stored size, at a large font on a full HD
// screen: they take the size their content asks for, within the screen.
class tst_windowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void browseFormShowsAllRows_data();
    void browseFormShowsAllRows();
    void storedGeometryKept();
    void dialogsWithinScreen_data();
    void dialogsWithinScreen();
    void importBoxWithinScreen();

private:
    void startWindow(int fontSize);
    formSdi *visitPersons();

    QuietPromo promo;
    std::unique_ptr<MainWindow> w;
};

namespace {

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}

void tst_windowFit::init()
{
    enterCaseFolder();
    TestEnv::clearBoxes();
    QVERIFY(QuietPromo::freshCache());
    QCOMPARE(availableArea().size(), QSize(1920, 1080));
}

void tst_windowFit::cleanup()
{
    w.reset();
    qApp->setStyleSheet(QString());
    QDir::setCurrent(QStringLiteral(".."));
}

void tst_windowFit::startWindow(int fontSize)
{
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Design/FontSize"), fontSize);
    }
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->structurePage()->saveObj(csvObjects::town());
    w->structurePage()->saveObj(csvObjects::person());
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("INSERT INTO t2 (f0, f1) VALUES (1, 'Oslo')"));
    for (const char *name : {"Ann", "Bob", "Eve", "Kim", "Zed"})
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t1 (f1, f2, f3, f4, f5) VALUES ('%1', 1234.5, 2460000, 2, 1)")
                           .arg(QLatin1String(name))));
}

formSdi *tst_windowFit::visitPersons()
{
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tool_1")), Qt::LeftButton);
    formSdi *form = w->browseForm(1);
    return form && form->isVisible() ? form : nullptr;
}

void tst_windowFit::browseFormShowsAllRows_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::newRow("18 pt") << 18;
    QTest::newRow("10 pt") << 10;
}

// The first opening of a browse form shows every row of a small object
// and every column whole, without scroll bars.
void tst_windowFit::browseFormShowsAllRows()
{
    QFETCH(int, fontSize);
    startWindow(fontSize);
    formSdi *form = visitPersons();
    QVERIFY(form);
    QTableView *table = form->list->table();
    QCOMPARE(table->model()->rowCount(), 5);
    QCoreApplication::processEvents();
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!target.isEmpty())
        QVERIFY(w->grab().save(QStringLiteral("%1/browse-form-%2pt.png").arg(target).arg(fontSize)));

    QVERIFY2(!table->verticalScrollBar()->isVisible(), qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    QCOMPARE(form->list->lackingSize(), QSize(0, 0));
    const QRect last = table->visualRect(table->model()->index(4, 0));
    QVERIFY(last.bottom() < table->viewport()->height());
    QHeaderView *header = table->horizontalHeader();
    QVERIFY(header->length() <= table->viewport()->width());
    for (int c = 0; c < header->count(); ++c) {
        const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(title), qPrintable(title));
    }
    QVERIFY(availableArea().contains(w->frameGeometry()));
}

// A window the user sized keeps that size.
void tst_windowFit::storedGeometryKept()
{
    startWindow(10);
    w->resize(800, 500);
    w->close();
    w.reset();
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        QVERIFY(ini.contains(QStringLiteral("MW/Geometry")));
    }
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QSize restored = w->size();
    QVERIFY(visitPersons());
    QCoreApplication::processEvents();
    QCOMPARE(w->size(), restored.expandedTo(w->minimumSizeHint()));
}

void tst_windowFit::dialogsWithinScreen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("settings") << "actionSettings" << "modalOptions";
    QTest::newRow("object dialog") << "object" << "modalObjList";
    QTest::newRow("record editor") << "record" << "formModal_1_0";
}

// At 18 pt a dialog with no stored size opens as large as its content asks,
// and wholly on the screen.
void tst_windowFit::dialogsWithinScreen()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    startWindow(18);
    bool ran = false;
    QSize hint, shown;
    QRect frame;
    std::function<void()> look;
    look = [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(10, look);
            return;
        }
        // The fit runs once the event loop turns.
        QTest::qWait(50);
        ran = true;
        QCOMPARE(modal->objectName(), dialog);
        hint = modal->sizeHint();
        shown = modal->size();
        frame = modal->frameGeometry();
        const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
        if (!target.isEmpty())
            modal->grab().save(QStringLiteral("%1/fit-%2.png").arg(target, dialog));
        static_cast<QDialog *>(modal)->reject();
    };
    QTimer::singleShot(0, look);
    if (action == "object") {
        w->findChild<QAction *>(QStringLiteral("actionStruct"))->trigger();
        QTest::mouseClick(w->structurePage()->findChild<QToolButton *>(QStringLiteral("btn_Create")), Qt::LeftButton);
    } else if (action == "record") {
        formSdi *form = visitPersons();
        QVERIFY(form);
        QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("btn_Create")), Qt::LeftButton);
    } else {
        w->findChild<QAction *>(action)->trigger();
    }
    QTRY_VERIFY(ran);
    QVERIFY2(shown.width() >= qMin(hint.width(), availableArea().width()) && shown.height() >= qMin(hint.height(), availableArea().height()),
             qPrintable(QStringLiteral("%1x%2 for %3x%4").arg(shown.width()).arg(shown.height()).arg(hint.width()).arg(hint.height())));
    QVERIFY(availableArea().contains(frame));
}

// A file of 10,000 columns, 9,998 of them named for no field: the box that
// tells before the import lists a few names and how many more, and lies
// on the screen with its buttons, so that "Go back" can be clicked.
void tst_windowFit::importBoxWithinScreen()
{
    startWindow(18);
    w->objectById(1)->importExportButtons = true;
    formSdi *form = visitPersons();
    QVERIFY(form);
    QByteArray header = "Name;Amount", row = "Ann;1";
    for (int i = 0; i < 9998; ++i) {
        header += ";Column of a statistics table of the national bureau, quarterly, number " + QByteArray::number(i);
        row += ';';
    }
    QFile file(QStringLiteral("wide.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header + "\n" + row + "\n");
    file.close();
    const QString path = QFileInfo(file).absoluteFilePath();
    FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
    QTest::mouseClick(form->list->findChild<QToolButton *>(QStringLiteral("btn_Import")), Qt::LeftButton);
    FileDialogSeam::setHandler(nullptr);
    auto *dialog = form->findChild<modalImport *>();
    QVERIFY(dialog);
    QVERIFY(TestEnv::boxes().isEmpty());

    QString text;
    QRect frame;
    QList<QRect> buttons;
    MessageSeam::setHandler([&](const MessageSeam::Box &box) {
        text = box.text;
        QTimer::singleShot(50, [&] {
            auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!shown)
                return;
            frame = shown->frameGeometry();
            for (QAbstractButton *button : shown->buttons())
                buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
            if (!target.isEmpty())
                shown->grab().save(target + QStringLiteral("/fit-import-box.png"));
            QTest::mouseClick(shown->buttons().constLast(), Qt::LeftButton);
        });
        return MessageBoxes::show(box);
    });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok")), Qt::LeftButton);
    TestEnv::init();
    QVERIFY2(text.contains("number 19\"") && !text.contains("number 20\"") && text.contains("\" and 9,978 more"),
             qPrintable(text.right(200)));
    QCOMPARE(buttons.size(), 2);
    QVERIFY2(availableArea().contains(frame), qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
    for (const QRect &button : qAsConst(buttons))
        QVERIFY(availableArea().contains(button));
    // "Go back" leaves the dialog as it was: nothing was stored.
    QVERIFY(dialog->isVisible());
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("SELECT COUNT(*) FROM t1") && q.next());
    QCOMPARE(q.value(0).toInt(), 5);
    delete dialog;
}

// The program's style, on a full HD screen (the offscreen platform's screen
// is described by a file).
int main(int argc, char *argv[])
{
    {
        QFile config(QStringLiteral("screen-1920x1080.json"));
        if (!config.open(QIODevice::WriteOnly))
            return 2;
        config.write(R"({"screens": [{"name": "FullHD", "x": 0, "y": 0, "width": 1920, "height": 1080,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screen-1920x1080.json");
    QApplication app(argc, argv);
    QApplication::setStyle(new MorloStyle);
    TestEnv::init();
    tst_windowFit tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windowFit.moc"
