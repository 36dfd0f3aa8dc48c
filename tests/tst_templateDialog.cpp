/*
 * Drives modalTemplate through RecordingHost inside a fresh temporary tree whose work folder is
 * made the current directory, so the dialog's relative Orders folder lands there. open builds and
 * shows the dialog and records each of its three signals as a text line in Run. cases checks the
 * offered kinds, the red marking while typing, and the outcome of Save. refusedNames checks that
 * forbidden names write nothing. textsFit loads each language and checks that translated labels
 * and buttons are not cut, then saves a picture.
 */
#include "RecordingHost.h"
#include "TestEnv.h"
#include "modalTemplate.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

// The new-template dialog: the kinds it offers by the office versions, the
// name it takes or refuses, the folder it makes and the path it hands on.
class tst_templateDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cases_data();
    void cases();
    void refusedNames_data();
    void refusedNames();
    void textsFit_data();
    void textsFit();

private:
    struct Run
    {
        // The dialog has WA_DeleteOnClose, so after it closes and posted deletes run, this pointer
        // becomes null, which the tests use to prove the dialog is gone.
        QPointer<modalTemplate> dialog;
        QStringList emitted; // "html <path> <name>", "word <path>", "excel <path>"
    };
    void open(Run &run, int word, int excel);
    // Replaces the name by text the way a person does: select all, then
    // type (an empty text: delete).
    static void typeName(QLineEdit *edit, const QString &text);
    // Any non-empty style sheet counts as red; the style's content is not checked.
    static bool isRed(const QLineEdit *edit) { return !edit->styleSheet().isEmpty(); }
    // Every file and folder below the case folder's parent, relative to it.
    QStringList entriesAround() const;

    RecordingHost *host = nullptr;
    QTemporaryDir *root = nullptr;
    QString home; // the case folder: the program's current directory
};

void tst_templateDialog::init()
{
    host = new RecordingHost;
    root = new QTemporaryDir;
    // root stays one level above the case folder, so entriesAround also catches anything written
    // outside work, for example by ../x.
    QDir(root->path()).mkpath(QStringLiteral("work"));
    home = root->path() + QStringLiteral("/work");
    QDir::setCurrent(home);
}

void tst_templateDialog::cleanup()
{
    // Leave the case folder before removing it, because on some platforms a process's current
    // directory cannot be deleted.
    QDir::setCurrent(QDir::tempPath());
    delete root;
    root = nullptr;
    delete host;
    host = nullptr;
}

void tst_templateDialog::open(Run &run, int word, int excel)
{
    // Orders is the object name, and the emitted paths show it as the folder under the current
    // directory; the word and excel versions decide which kinds are offered.
    run.dialog = new modalTemplate(nullptr, host, word, excel, QStringLiteral("Orders"));
    connect(run.dialog, &modalTemplate::HtmlTemplate, this,
            [&run](const QString &path, const QString &name) { run.emitted << "html " + path + " " + name; });
    connect(run.dialog, &modalTemplate::WordTemplate, this, [&run](const QString &path) { run.emitted << "word " + path; });
    connect(run.dialog, &modalTemplate::ExcelTemplate, this,
            [&run](const QString &path) { run.emitted << "excel " + path; });
    run.dialog->show();
    run.dialog->activateWindow();
    // The window must be active so the focus checks and simulated keys reach the name field.
    QVERIFY(QTest::qWaitForWindowActive(run.dialog));
}

void tst_templateDialog::typeName(QLineEdit *edit, const QString &text)
{
    // Selecting first makes typed text replace the old name; an empty text needs Backspace,
    // because clicking no keys would leave the old text in place.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

QStringList tst_templateDialog::entriesAround() const
{
    QStringList out;
    const QDir base(root->path());
    // Hidden entries are included so a name like .hidden would be seen. Relative paths, sorted,
    // make two snapshots comparable whatever order the iteration finds them in.
    QDirIterator it(root->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << base.relativeFilePath(it.next());
    out.sort();
    return out;
}

void tst_templateDialog::cases_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("excel");
    QTest::addColumn<QStringList>("kinds");  // "text:data" in item order
    QTest::addColumn<int>("pick");           // the item chosen
    QTest::addColumn<QString>("existing");   // a file in Orders before the save
    QTest::addColumn<QStringList>("typed");  // texts typed in turn
    QTest::addColumn<QString>("red");        // after each text: r red, - plain
    QTest::addColumn<QString>("emitted");    // the signal, %1 the case folder; empty: none
    QTest::addColumn<QString>("box");        // the message shown on Save

    // The lists match the item data to suffixes: Word 14 or 16 gives 2 with .docx, Word 11 gives 1
    // with .doc, Excel gives 4 with .xlsx, and Html 0 always comes last.
    const QStringList html{"Html:0"};
    const QStringList word14{"MS Word:2", "Html:0"};
    const QStringList both{"MS Word:1", "MS Excel:4", "Html:0"};
    const QStringList office16{"MS Word:2", "MS Excel:4", "Html:0"};
    const QString taken = "Template with the same name already exists.";
    // clang-format off
    QTest::newRow("word 14, no excel: docx and html, word current")
        << 14 << -1 << word14 << 0 << "" << QStringList{"Letter"} << "-" << "word %1/Orders/Letter.docx" << "";
    QTest::newRow("word 11, excel 12: doc") << 11 << 12 << both << 0 << "" << QStringList{"Letter"} << "-"
        << "word %1/Orders/Letter.doc" << "";
    QTest::newRow("word 11, excel 12: xlsx") << 11 << 12 << both << 1 << "" << QStringList{"Sheet"} << "-"
        << "excel %1/Orders/Sheet.xlsx" << "";
    QTest::newRow("office 16 as the office layer reports it") << 16 << 16 << office16 << 1 << ""
        << QStringList{"Sheet"} << "-" << "excel %1/Orders/Sheet.xlsx" << "";
    QTest::newRow("version 0 is no office") << 0 << 0 << html << 0 << "" << QStringList{"Invoice"} << "-"
        << "html %1/Orders/Invoice.html Invoice" << "";
    QTest::newRow("none installed: html only, folder made") << -1 << -1 << html << 0 << ""
        << QStringList{"Invoice"} << "-" << "html %1/Orders/Invoice.html Invoice" << "";
    QTest::newRow("name trimmed") << -1 << -1 << html << 0 << "" << QStringList{"  Invoice  "} << "-"
        << "html %1/Orders/Invoice.html Invoice" << "";
    // With nothing typed, red is empty because no text was entered, yet Save still keeps the
    // dialog open and turns the name red.
    QTest::newRow("nothing typed") << -1 << -1 << html << 0 << "" << QStringList{} << "" << "" << "";
    QTest::newRow("three spaces are blank") << -1 << -1 << html << 0 << "" << QStringList{"   "} << "r" << "" << "";
    // Three spaces turn red, " Inv" is plain, and deleting everything turns it red again, giving
    // r-r.
    QTest::newRow("red cleared and back") << -1 << -1 << html << 0 << "" << QStringList{"   ", " Inv", ""}
        << "r-r" << "" << "";
    QTest::newRow("existing name") << -1 << -1 << html << 0 << "Invoice.html" << QStringList{"Invoice"} << "-"
        << "" << taken;
    // The existing Invoice.docx does not clash, because Html is picked and the check concerns the
    // chosen suffix.
    QTest::newRow("same name, other suffix") << 16 << -1 << QStringList{"MS Word:2", "Html:0"} << 1
        << "Invoice.docx" << QStringList{"Invoice"} << "-" << "html %1/Orders/Invoice.html Invoice" << "";
    // clang-format on
}

void tst_templateDialog::cases()
{
    QFETCH(int, word);
    QFETCH(int, excel);
    QFETCH(QStringList, kinds);
    QFETCH(int, pick);
    QFETCH(QString, existing);
    QFETCH(QStringList, typed);
    QFETCH(QString, red);
    QFETCH(QString, emitted);
    QFETCH(QString, box);

    if (!existing.isEmpty()) {
        // Relative to the case folder, so the clashing file sits where the dialog will look.
        QDir().mkpath("Orders");
        QFile f("Orders/" + existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Run run;
    open(run, word, excel);
    modalTemplate *d = run.dialog;
    QCOMPARE(d->objectName(), QString("modalTemplate"));
    QCOMPARE(d->windowTitle(), QString("Template"));
    QCOMPARE(d->windowType(), Qt::Drawer);
    QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
    auto *edit = d->findChild<QLineEdit *>("editName");
    auto *kindsBox = d->findChild<QComboBox *>("boxTemplateType");
    auto *save = d->findChild<QPushButton *>("ctrl_Save");
    QVERIFY(edit && kindsBox && save);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(save->isDefault());
    QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));

    QStringList offered;
    for (int i = 0; i < kindsBox->count(); ++i)
        offered << kindsBox->itemText(i) + ":" + kindsBox->itemData(i).toString();
    QCOMPARE(offered, kinds);
    // The first kind is always current on opening, before the case picks its own.
    QCOMPARE(kindsBox->currentIndex(), 0);
    kindsBox->setCurrentIndex(pick);

    QString seen;
    for (const QString &text : typed) {
        typeName(edit, text);
        seen += isRed(edit) ? "r" : "-";
        // Blank names turn red without a tooltip; only refused characters add a reason.
        QVERIFY(edit->toolTip().isEmpty());
    }
    QCOMPARE(seen, red);

    QTest::mouseClick(save, Qt::LeftButton);
    // %1 becomes the case folder, so the expected path is absolute.
    QCOMPARE(run.emitted, emitted.isEmpty() ? QStringList() : QStringList{emitted.arg(home)});
    QCOMPARE(host->boxes, box.isEmpty() ? QStringList() : QStringList{box});
    if (!emitted.isEmpty()) {
        // Accepted, then gone; the folder is there, the file is the generator's to make.
        QVERIFY(run.dialog);
        QCOMPARE(run.dialog->result(), int(QDialog::Accepted));
        QVERIFY(!run.dialog->isVisible());
        QVERIFY(QFileInfo(home + "/Orders").isDir());
        // section(' ', 1, 1) takes the path from the signal text, e.g. "word H/Orders/Letter.docx"
        // gives H/Orders/Letter.docx; only the folder exists so far.
        QVERIFY(!QFileInfo::exists(emitted.arg(home).section(' ', 1, 1)));
    } else {
        QVERIFY(run.dialog && run.dialog->isVisible());
        // An empty box here means the name was blank, so focus and the red mark must have returned
        // to the field.
        if (box.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), edit);
            QVERIFY(isRed(edit));
        }
        // Closing schedules deletion through WA_DeleteOnClose, just as acceptance does.
        run.dialog->reject();
    }
    // Deferred deletes run only when posted events are processed; flushing them here lets the
    // QPointer check below prove the deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!run.dialog);
}

void tst_templateDialog::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    // Covers each forbidden character, a leading dot and "..", both as a whole name and inside
    // one.
    for (const char *name : {"a/b", "/abs/x", "../x", "..", ".", ".hidden", "a..b", "a\\b", "x:y", "what?", "a*",
                             "a\"b", "a<b", "a>b", "a|b"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

// Nothing is written anywhere, not even the object's folder; the name
// stays red, with the reason in its tooltip, until it is mended.
void tst_templateDialog::refusedNames()
{
    QFETCH(QString, name);
    // Taken before the dialog opens, so even the object's folder would show up as a difference.
    const QStringList before = entriesAround();
    Run run;
    open(run, -1, -1);
    auto *edit = run.dialog->findChild<QLineEdit *>("editName");
    auto *save = run.dialog->findChild<QPushButton *>("ctrl_Save");
    const QString why = "A template name cannot contain any of the characters \\ / | : * ? \" < >, cannot start "
                        "with \".\" and cannot contain \"..\".";

    typeName(edit, name);
    QVERIFY(isRed(edit));
    QCOMPARE(edit->toolTip(), why);
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(run.emitted.isEmpty());
    QVERIFY(host->boxes.isEmpty());
    QVERIFY(run.dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(isRed(edit));
    QCOMPARE(edit->toolTip(), why);
    QCOMPARE(entriesAround(), before);

    // Mending the name clears the mark and the tooltip, and the same dialog then accepts and emits
    // the html path.
    typeName(edit, "Invoice");
    QVERIFY(!isRed(edit));
    QVERIFY(edit->toolTip().isEmpty());
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(run.emitted, QStringList{"html " + home + "/Orders/Invoice.html Invoice"});
}

void tst_templateDialog::textsFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Russian") << "Russian";
}

// Each label and button shows its whole text; the picture is kept for a
// look (VESK_PICTURES names the folder, else the test's own).
void tst_templateDialog::textsFit()
{
    QFETCH(QString, language);
    host->translator()->load(language);
    Run run;
    open(run, 16, 16);
    modalTemplate *d = run.dialog;
    QCOMPARE(d->windowTitle(), host->translator()->translate("Template"));
    for (QLabel *label : d->findChildren<QLabel *>()) {
        // Label names carry a six-character prefix before their source text, and the shown text
        // must equal that text's translation.
        QCOMPARE(label->text(), host->translator()->translate(label->objectName().mid(6)));
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
    for (QPushButton *button : d->findChildren<QPushButton *>()) {
        // ctrl_Save.mid(5) gives Save, and the button must show its translation with a mnemonic
        // added.
        QCOMPARE(button->text(), host->translator()->withMnemonic(button->objectName().mid(5)));
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    auto *box = d->findChild<QComboBox *>("boxTemplateType");
    QVERIFY(box->width() >= box->sizeHint().width());
    // A refused name is typed so the saved picture shows the red state too.
    typeName(d->findChild<QLineEdit *>("editName"), "a/b");
    // The picture goes to the folder in VESK_PICTURES, or to the current directory when that
    // variable is unset.
    const QString folder = qEnvironmentVariable("VESK_PICTURES", QDir::currentPath());
    QVERIFY(d->grab().save(folder + "/templateDialog_" + language + ".png"));
    d->reject();
}

VESK_TEST_MAIN(tst_templateDialog)
#include "tst_templateDialog.moc"
