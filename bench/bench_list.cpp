// The browse form of an object of 100,000 records (five list columns, one a
// link to an object of 1,000 records): the first visit (filter lists, list
// request, answer, rows filled and the form painted) and one filter change,
// with the memory they add, beside the sqlite3 shell reading the same rows
// in the same order from the same file.
#include "MainWindow.h"
#include "areaFilter.h"
#include "areaList.h"
#include "areaListModel.h"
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

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {

// VmHWM (peak) and VmRSS (now) in MB.
QPair<double, double> memory()
{
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    double hwm = 0, rss = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts.at(0) == "VmHWM:")
            hwm = parts.at(1).toDouble() / 1024;
        if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
            rss = parts.at(1).toDouble() / 1024;
    }
    return {hwm, rss};
}

omField *add(omObject &o, int type, const QString &name)
{
    omField *f = createField(type, int(o.fields.size()) + 1, name, true, 0);
    o.fields << omFieldPtr(f);
    o.nextFieldId = int(o.fields.size()) + 1;
    return f;
}

}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const int records = 100000, towns = 1000;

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

    const auto before = memory();
    QElapsedTimer t;
    t.start();
    w.findChild<QToolButton *>("tool_2")->click();
    formSdi *form = w.browseForm(2);
    form->repaint();
    QApplication::processEvents();
    const qint64 loadUs = t.nsecsElapsed() / 1000;
    const int rows = form->list->rows()->rowCount();
    const auto afterLoad = memory();

    auto *name = static_cast<QLineEdit *>(form->filterArea->control(1));
    t.start();
    name->setText("CUSTOMER 1");
    QMetaObject::invokeMethod(name, "textEdited", Q_ARG(QString, name->text()));
    form->repaint();
    QApplication::processEvents();
    const qint64 filterUs = t.nsecsElapsed() / 1000;
    const int filteredRows = form->list->rows()->rowCount();
    const auto afterFilter = memory();

    const QString sql = "SELECT t2.f0, t2.f1, t2.f2, t2.f3, t2.f4, j.f1 FROM t2 LEFT JOIN t1 AS j ON j.f0 = t2.f5 "
                        "ORDER BY upper(t2.f1);";
    QProcess shell;
    t.start();
    shell.start("sqlite3", {QDir::current().absoluteFilePath("Vesk.dat"), sql});
    shell.waitForFinished(-1);
    const qsizetype shellRows = shell.readAllStandardOutput().count('\n');
    const qint64 shellUs = t.nsecsElapsed() / 1000;

    std::printf("records: %d, linked records: %d\n", records, towns);
    std::printf("first visit (filter lists, list request, answer, %d rows filled, painted): %.1f ms\n", rows,
                loadUs / 1000.0);
    std::printf("filter change (%d rows): %.1f ms\n", filteredRows, filterUs / 1000.0);
    std::printf("memory before: peak %.1f MB, resident %.1f MB\n", before.first, before.second);
    std::printf("after the visit: peak %.1f MB (+%.1f), resident %.1f MB (+%.1f)\n", afterLoad.first,
                afterLoad.first - before.first, afterLoad.second, afterLoad.second - before.second);
    std::printf("after the filter change: peak %.1f MB (+%.1f), resident %.1f MB (+%.1f)\n", afterFilter.first,
                afterFilter.first - before.first, afterFilter.second, afterFilter.second - before.second);
    std::printf("sqlite3 shell, same rows and order (%lld rows): %.1f ms\n", (long long)shellRows, shellUs / 1000.0);
    std::printf("ratio: %.2f\n", shellUs > 0 ? double(loadUs) / double(shellUs) : 0.0);
    return 0;
}
