/*
 * Defines an object Item with a text field and a two-decimal number field, fills its table with
 * forty rows, opens its browse list and checks the header's section widths. Each check compares
 * the widths the list shows with those the header gives after a resize to contents under a plain
 * QStyledItemDelegate, so the list's own delegate must measure as the toolkit does. init builds a
 * fresh window and folder for every test and cleanup drops both. visit must run before any widths
 * are read, because it opens the form and paints it once.
 */
#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "areaList.h"
#include "cmn.h"
#include "formSdi.h"
#include "omNumberField.h"
#include "omObject.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

// The list's columns are as wide as their contents, as the toolkit's own
// delegate measures them, however often the header asks during a fill, and
// they follow new rows and a new font. (The list keeps each cell's measured
// size between the header's passes.)
class tst_listColumnWidths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void widthsAsMeasuredAfresh();
    void widthsFollowNewRows();
    void widthsFollowNewFont();

private:
    QTableView *visit();
    QList<int> widths(QTableView *view) const;
    // The widths the toolkit's own delegate gives the same rows.
    QList<int> freshWidths(QTableView *view) const;
    void exec(const QString &sql);

    std::unique_ptr<MainWindow> w;
};

void tst_listColumnWidths::init()
{
    TestEnv::clearBoxes();
    windowFixture::enterFreshFolder(QStringLiteral("widths"));
    w = windowFixture::startWindow();
    w->resize(900, 600);
    omObject item(1, "Item", 1);
    item.detailTabs.insert(0, "Detail");
    item.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    item.fields << omFieldPtr(createField(ftNumber, 2, "Amount", true, 0));
    static_cast<omNumberField *>(item.fields.last().get())->decimals = 2;
    item.nextFieldId = 3;
    w->structurePage()->saveObj(item);
    // Names cycle through one to seven w's, every seven rows (i = 6 gives "wwwwwww"), and amounts
    // step by 37.5 up to 39 × 37.5 = 1462.5.
    for (int i = 0; i < 40; ++i)
        exec(QStringLiteral("INSERT INTO t1 (f1, f2) VALUES ('%1', %2)")
                 .arg(QString(i % 7 + 1, QLatin1Char('w')), QString::number(i * 37.5)));
}

void tst_listColumnWidths::cleanup()
{
    w.reset();
    windowFixture::leaveFolder();
}

void tst_listColumnWidths::exec(const QString &sql)
{
    QSqlQuery q(*w->database());
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

QTableView *tst_listColumnWidths::visit()
{
    // tool_1 is the button of the object saved with id 1 in init.
    w->findChild<QToolButton *>(QStringLiteral("tool_1"))->click();
    QTableView *view = w->browseForm(1)->list->table();
    // One paint plus pending events lets the header measure the filled rows before any widths are
    // read.
    view->repaint();
    QCoreApplication::processEvents();
    return view;
}

QList<int> tst_listColumnWidths::widths(QTableView *view) const
{
    QList<int> out;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        out << view->horizontalHeader()->sectionSize(c);
    return out;
}

QList<int> tst_listColumnWidths::freshWidths(QTableView *view) const
{
    // The list's own delegate is put back and the sections are resized again afterwards, so later
    // checks see the list's own widths and not the plain delegate's.
    QAbstractItemDelegate *kept = view->itemDelegate();
    QStyledItemDelegate plain;
    view->setItemDelegate(&plain);
    view->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    const QList<int> out = widths(view);
    view->setItemDelegate(kept);
    view->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    return out;
}

void tst_listColumnWidths::widthsAsMeasuredAfresh()
{
    QTableView *view = visit();
    QCOMPARE(view->model()->rowCount(), 40);
    const QList<int> shown = widths(view);
    QCOMPARE(shown, freshWidths(view));
    // The widest name, seven letters, is wider than the header text "Name".
    const QFontMetrics metrics(view->font());
    QVERIFY(shown.at(0) >= metrics.horizontalAdvance(QStringLiteral("wwwwwww")));
}

void tst_listColumnWidths::widthsFollowNewRows()
{
    QTableView *view = visit();
    const QList<int> before = widths(view);
    // Record 7 gets a sixty-letter name and a nine-digit amount, each wider than any earlier
    // value, so both columns must grow after the reload.
    exec(QStringLiteral("UPDATE t1 SET f1 = '%1', f2 = 123456789.5 WHERE f0 = 7").arg(QString(60, QLatin1Char('w'))));
    w->browseForm(1)->LoadData(-1, false);
    view->repaint();
    QCoreApplication::processEvents();
    const QList<int> after = widths(view);
    QVERIFY2(after.at(0) > before.at(0), qPrintable(QStringLiteral("%1 -> %2").arg(before.at(0)).arg(after.at(0))));
    QVERIFY(after.at(1) > before.at(1));
    QCOMPARE(after, freshWidths(view));
}

void tst_listColumnWidths::widthsFollowNewFont()
{
    QTableView *view = visit();
    const QList<int> before = widths(view);
    QFont larger = view->font();
    // The widths after the font change are compared with fresh ones, so any size measured under
    // the old font and kept would show up as a difference.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    view->setFont(larger);
    view->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    const QList<int> after = widths(view);
    QVERIFY(after.at(0) > before.at(0));
    QCOMPARE(after, freshWidths(view));
}

VESK_TEST_MAIN(tst_listColumnWidths)
#include "tst_listColumnWidths.moc"
