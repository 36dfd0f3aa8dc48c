// A Word template filled as a person fills it: a record on show in the real
// window, the Writer-made template in the object's folder, its button beside
// the record; the filled document handed to the desktop and read back by
// python-docx. No office suite runs here.
#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "cmn.h"
#include "documentWindow.h"
#include "formSdi.h"
#include "omObject.h"
#include "quietMainWindow.h"
#include "percentProgress.h"
#include "sdiObjects.h"
#include "windowFixture.h"
#include "xsdNumbers.h"

#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

namespace {
QString python()
{
    const QString configured = qEnvironmentVariable("VESK_PYTHON");
    return configured.isEmpty() ? QStringLiteral("python3") : configured;
}

// Runs support/docx_text.py on the document with stdout and stderr merged, so a Python error comes
// back as the text and shows in the failing check's message; it waits at most 60 seconds and
// returns whatever output there is, which is empty if the interpreter cannot start.
QString docxText(const QString &path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python(), {TestEnv::sourceFile("support/docx_text.py"), path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll());
}

// Builds the object the window shows as "Client", with one detail tab and six string, number and
// date fields named as the template's tokens name them.
omObject client()
{
    omObject o(3, QStringLiteral("Client"), 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0))
             << omFieldPtr(createField(ftNumber, 2, QStringLiteral("Sum"), true, 0))
             << omFieldPtr(createField(ftDate, 3, QStringLiteral("Date"), true, 0))
             << omFieldPtr(createField(ftString, 4, QStringLiteral("Code"), true, 0))
             << omFieldPtr(createField(ftString, 5, QStringLiteral("Photo"), true, 0))
             << omFieldPtr(createField(ftString, 6, QStringLiteral("Note"), true, 0));
    return o;
}
}

class tst_wordWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void letterThroughTheButton();
    void secondClickDuringAFillIsIgnored();

private:
    // Holds the running window; its opened list collects each file handed to the desktop, and the
    // tests count it to see how many fills finished.
    DocumentWindow d;
};

// Each test gets a fresh window, and the Client structure is saved before any record is visited,
// so its form and button exist.
void tst_wordWindow::init()
{
    d.start(QStringLiteral("word"));
    d.w->structurePage()->saveObj(client());
}

void tst_wordWindow::cleanup()
{
    d.stop();
}

void tst_wordWindow::letterThroughTheButton()
{
    QDir().mkpath(QStringLiteral("Client"));
    QVERIFY(QFile::copy(TestEnv::sourceFile("fixtures/word/template.docx"), QStringLiteral("Client/Letter.docx")));
    QDir().mkpath(QStringLiteral(".img"));
    // The Photo field's value 'p1' names this image; with the red and blue marks there are three
    // pictures, which is the "pictures: 3" the text check expects.
    QImage photo(60, 30, QImage::Format_RGB32);
    photo.fill(QColor(20, 120, 200));
    QVERIFY(photo.save(QStringLiteral(".img/p1.png")));
    for (const char *name : {"red", "blue"}) {
        QImage mark(20, 20, QImage::Format_RGB32);
        mark.fill(QColor(QLatin1String(name)));
        QVERIFY(mark.save(QStringLiteral(".img/%1.png").arg(QLatin1String(name))));
    }
    // The name holds '&', '<' and '>', so the checks below also show that they were escaped in the
    // document's XML and read back unchanged.
    QSqlQuery q(*d.w->database());
    // 5 March 2012 is Julian day 2455992.
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1, f2, f3, f4, f5, f6) VALUES "
                   "(1, 'Ann & <Bo>', 1234, 2455992, '4006381333931', 'p1', 'A short note')"));
    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QVERIFY(form);
    QToolButton *button = DocumentWindow::templateButton(form, QStringLiteral("Letter"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    // Exactly one document is handed over, written under ".doc" in the current folder with a .docx
    // suffix.
    QCOMPARE(d.opened.size(), 1);
    const QString out = d.opened.at(0);
    QCOMPARE(QFileInfo(out).absolutePath(), QDir::current().absoluteFilePath(QStringLiteral(".doc")));
    QVERIFY2(out.endsWith(QLatin1String(".docx")), qPrintable(out));
    QVERIFY(QFile::exists(out));
    // The fill raised no message boxes.
    QVERIFY(TestEnv::boxes().isEmpty());
    QCOMPARE(xsdNumbers::invalid(out), QStringList());
    const QString text = docxText(out);
    for (const char *expected : {"Dear Ann & <Bo>,", "Sum: 1234", "Note: A short note", "header: Header for Ann & <Bo>",
                                 "Ann & <Bo> in a cell", "box: Box code 4006381333931",
                                 "Kept as typed: [Client.Missing] and a Ann & <Bo> again.", "pictures: 3"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral("\n---\n") + text));
    // Only the unknown field stays as typed.
    QString rest = text;
    // After the one unknown token is removed, any '[' or "Client." left over would mean a token
    // was not replaced.
    rest.remove(QStringLiteral("[Client.Missing]"));
    QVERIFY2(!rest.contains(QLatin1Char('[')) && !rest.contains(QLatin1String("Client.")), qPrintable(text));
}

void tst_wordWindow::secondClickDuringAFillIsIgnored()
{
    QDir().mkpath(QStringLiteral("Client"));
    QVERIFY(QFile::copy(TestEnv::sourceFile("fixtures/word/template.docx"), QStringLiteral("Client/Letter.docx")));
    QSqlQuery q(*d.w->database());
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1) VALUES (1, 'Ann')"));
    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QVERIFY(form);
    QToolButton *button = DocumentWindow::templateButton(form, QStringLiteral("Letter"));
    QVERIFY(button);

    // While the fill paints its overlay, the button is clicked again, by
    // the mouse and by the button itself; and as the filled document is
    // handed over, a click waits in the queue, to arrive once the fill is over.
    bool clickedDuringFill = false;
    // With a zero timeout this runs only once the event loop turns, which happens while the fill
    // is busy, so it can see whether a percentProgress overlay is showing and click twice in the
    // middle of the fill.
    QTimer::singleShot(0, this, [&] {
        const auto overlays = d.w->findChildren<percentProgress *>();
        clickedDuringFill = std::any_of(overlays.cbegin(), overlays.cend(), [](QWidget *o) { return o->isVisible(); });
        QTest::mouseClick(button, Qt::LeftButton);
        button->click();
    });
    // When the document is handed over, the handler records it and posts a press and release that
    // wait in the queue until the fill returns; returning true reports the opening as handled.
    UrlOpener::setHandler([&](const QUrl &url) {
        d.opened << url.toLocalFile();
        const QPoint at = button->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                                                type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                 : Qt::NoButton,
                                                                Qt::NoModifier));
        return true;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // The wait lets the queued press and release arrive after the fill has ended.
    QTest::qWait(200);
    QVERIFY(clickedDuringFill);
    // Of the four clicks, only the first filled a document.
    QCOMPARE(d.opened.size(), 1);
    QVERIFY(TestEnv::boxes().isEmpty());
    QVERIFY(docxText(d.opened.at(0)).contains(QLatin1String("Dear Ann,")));
    // Once it is over, a click fills again.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(200);
    QCOMPARE(d.opened.size(), 2);
}

VESK_TEST_MAIN(tst_wordWindow)
#include "tst_wordWindow.moc"
