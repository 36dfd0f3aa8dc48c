// The browse form of an object of N records (default 100,000; five list
// columns, one a link to an object of 1,000 records): the first visit
// (filter lists, list request, answer, rows filled, form painted) and one
// filter change, with the memory the visit adds. Beside it, in the same run
// and on the same file: a stock QSqlQueryModel + QTableView running the same
// query (every row fetched, columns sized to contents, shown and painted),
// and the sqlite3 shell running the same SELECT and the same filter into
// /dev/null (with its own ASCII upper()).
#include "MainWindow.h"
#include "areaFilter.h"
#include "areaList.h"
#include "areaListModel.h"
#include "benchMemory.h"
#include "benchQuiet.h"
#include "cmn.h"
#include "formSdi.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "sdiObjects.h"
#include "seedCustomers.h"
#include "sqliteShell.h"
#include "benchNumbers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {

omField *add(omObject &o, int type, const QString &name)
{
    omField *f = createField(type, int(o.fields.size()) + 1, name, true, 0);
    o.fields << omFieldPtr(f);
    o.nextFieldId = int(o.fields.size()) + 1;
    return f;
}

// The list request's own statement, as the data core builds it; `upper`
// names the case function and `where` the filter.
QString listSql(const QString &upper, const QString &where)
{
    return QStringLiteral("SELECT t2.f0, t2.f1, t2.f2, t2.f3, t2.f4, j1.f1 FROM t2 LEFT JOIN t1 AS j1 ON j1.f0 = t2.f5")
           + where + QStringLiteral(" ORDER BY ") + upper + QStringLiteral("(t2.f1) COLLATE BINARY ASC");
}

QString filterWhere(const QString &upper)
{
    return QStringLiteral(" WHERE ") + upper + QStringLiteral("(t2.f1) LIKE '%CUSTOMER 1%' ESCAPE '\\'");
}

// The stock table: the same query in a QSqlQueryModel, every row fetched,
// a QTableView sized to contents, shown and painted.
qint64 stockTable(QSqlDatabase db, QWidget *parent, int *rows, double *cpuMs)
{
    QElapsedTimer t;
    t.start();
    const double cpuBefore = processCpuMs();
    auto *model = new QSqlQueryModel;
    model->setQuery(listSql(QStringLiteral("qupper"), QString()), db);
    while (model->canFetchMore())
        model->fetchMore();
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->resize(parent->size());
    view->show();
    view->repaint();
    QApplication::processEvents();
    const qint64 us = t.nsecsElapsed() / 1000;
    *cpuMs = processCpuMs() - cpuBefore;
    *rows = model->rowCount();
    delete view;
    delete model;
    return us;
}

double ratio(qint64 a, qint64 b)
{
    return b > 0 ? double(a) / double(b) : 0.0;
}

}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    quietBenchEnvironment(dir.path());
    QApplication app(argc, argv);
    benchPlainNumbers();
    const int records = benchCount(argc, argv, 100000), towns = 1000;
    QDir::setCurrent(dir.path());

    MainWindow w;
    w.resize(1000, 700);
    w.show();
    omObject town(1, "Town", 2);
    town.detailTabs.insert(0, "Detail");
    add(town, ftString, "Name");
    w.structurePage()->saveObj(town);
    omObject customer(2, "Customer", 1);
    customer.detailTabs.insert(0, "Detail");
    static_cast<omStringField *>(add(customer, ftString, "Name"))->inFilter = true;
    static_cast<omNumberField *>(add(customer, ftNumber, "Balance"))->decimals = 2;
    add(customer, ftDate, "Since");
    static_cast<omRadioField *>(add(customer, ftSwitch, "Kind"))->variants = QStringList{"private", "company"};
    static_cast<omObjLinkField *>(add(customer, ftObject, "Town"))->sourceObjectId = 1;
    w.structurePage()->saveObj(customer);
    seedCustomers(*w.database(), 1, 2, towns, records, 2);
    QApplication::processEvents();

    // The shell first: it warms the file's pages for both sides alike.
    const QString file = QDir::current().absoluteFilePath("Vesk.dat");
    double childCpu = childrenCpuMs();
    const qint64 shellVisitUs
        = runSqliteShell(file, ".output /dev/null\n" + listSql("upper", QString()) + ";\n") * 1000;
    const double shellVisitCpu = childrenCpuMs() - childCpu;
    childCpu = childrenCpuMs();
    const qint64 shellFilterUs
        = runSqliteShell(file, ".output /dev/null\n" + listSql("upper", filterWhere("upper")) + ";\n") * 1000;
    const double shellFilterCpu = childrenCpuMs() - childCpu;

    resetPeakMemory();
    const auto before = processMemory();
    QElapsedTimer t;
    t.start();
    double cpu = processCpuMs();
    w.findChild<QToolButton *>("tool_2")->click();
    formSdi *form = w.browseForm(2);
    form->repaint();
    QApplication::processEvents();
    const qint64 loadUs = t.nsecsElapsed() / 1000;
    const double loadCpu = processCpuMs() - cpu;
    const int rows = form->list->rows()->rowCount();
    const auto afterLoad = processMemory();

    auto *name = static_cast<QLineEdit *>(form->filterArea->control(1));
    t.start();
    cpu = processCpuMs();
    name->setText("CUSTOMER 1");
    QMetaObject::invokeMethod(name, "textEdited", Q_ARG(QString, name->text()));
    form->repaint();
    QApplication::processEvents();
    const qint64 filterUs = t.nsecsElapsed() / 1000;
    const double filterCpu = processCpuMs() - cpu;
    const int filteredRows = form->list->rows()->rowCount();
    const auto afterFilter = processMemory();

    int stockRows = 0;
    double stockCpu = 0;
    const qint64 stockUs = stockTable(*w.database(), form, &stockRows, &stockCpu);

    const double perRow = (afterLoad.first - before.first) * 1048576.0 / std::max(1, rows);
    std::printf("records: %d, linked records: %d\n", records, towns);
    std::printf("first visit (filter lists, list request, answer, %d rows, painted): %.1f ms\n", rows, loadUs / 1000.0);
    std::printf("  stock QSqlQueryModel + QTableView, same query (%d rows): %.1f ms (ratio %.2f)\n", stockRows,
                stockUs / 1000.0, ratio(loadUs, stockUs));
    std::printf("  sqlite3 shell, same SELECT into /dev/null: %.1f ms (ratio %.2f)\n", shellVisitUs / 1000.0,
                ratio(loadUs, shellVisitUs));
    std::printf("filter change (%d rows): %.1f ms\n", filteredRows, filterUs / 1000.0);
    std::printf("  sqlite3 shell, same filter and sort, ASCII upper(): %.1f ms (ratio %.2f)\n",
                shellFilterUs / 1000.0, ratio(filterUs, shellFilterUs));
    std::printf("CPU time, which the machine's other work moves far less: first visit %.1f ms, stock %.1f ms "
                "(ratio %.2f), shell %.1f ms (ratio %.2f); filter change %.1f ms, shell %.1f ms (ratio %.2f)\n",
                loadCpu, stockCpu, loadCpu / std::max(0.001, stockCpu), shellVisitCpu,
                loadCpu / std::max(0.001, shellVisitCpu), filterCpu, shellFilterCpu,
                filterCpu / std::max(0.001, shellFilterCpu));
    std::printf("memory before: peak %.1f MB, resident %.1f MB\n", before.first, before.second);
    std::printf("after the visit: peak +%.1f MB (%.0f bytes per row), resident +%.1f MB\n",
                afterLoad.first - before.first, perRow, afterLoad.second - before.second);
    std::printf("after the filter change: peak +%.1f MB, resident +%.1f MB\n", afterFilter.first - before.first,
                afterFilter.second - before.second);
    // The shell is the limit the list can come near; the stock table, which
    // fetches every row too, is shown beside it.
    std::printf("ratio: %.2f\n", ratio(loadUs, shellVisitUs));
    return 0;
}
