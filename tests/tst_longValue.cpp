#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "TestEnv.h"
#include "Types.h"
#include "areaDetail.h"
#include "areaList.h"
#include "areaListModel.h"
#include "cmn.h"
#include "fieldControls.h"
#include "formModal.h"
#include "formSdi.h"
#include "longTextEdit.h"
#include "modalImport.h"
#include "omObject.h"
#include "omStringField.h"
#include "sdiObjects.h"

#include <QClipboard>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

// A long text of up to a million characters, with or without spaces:
// imported through the browse form, shown whole in the detail area and the
// record editor, edited there by keys and a paste (line breaks and all),
// and saved back as it was, or as it was edited.
class tst_longValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importedValueComesBackWhole_data();
    void importedValueComesBackWhole();
    void editsAtTheSeams_data();
    void editsAtTheSeams();
    void listAndPreviewShowTheStart();

private:
    // The file "A;value" and "B;short" imported through the list's Import
    // button and the dialog; the browse form with record A selected. The
    // preview's cell of the value, when asked for.
    formSdi *importRecord(const QString &value, QString *previewCell = nullptr);
    QString stored() const;
    static QString pastedText();
    // Opens the record's editor from the detail area, runs the step on it.
    void inEditor(formSdi *form, const std::function<void(formModal *)> &step);

    std::unique_ptr<MainWindow> w;
};

namespace {

// Base64's letters, no space, the length asked for.
QString token(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QString value;
    value.reserve(length);
    for (int i = 0; i < length; ++i)
        value += QLatin1Char(alphabet[(i * 37 + i / 64) % 64]);
    return value;
}

// Key presses into the focused widget.
void press(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

}

void tst_longValue::init()
{
    static int n = 0;
    const QString dir = QStringLiteral("case%1").arg(++n);
    QDir().mkpath(dir);
    QDir::setCurrent(dir);
    TestEnv::clearBoxes();
    w = std::make_unique<MainWindow>();
    w->resize(1000, 700);
    w->show();
    omObject o(1, QStringLiteral("Document"), 3);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    auto *text = static_cast<omStringField *>(createField(ftString, 2, QStringLiteral("Signature"), true, 0));
    text->longText = true;
    o.fields << omFieldPtr(text);
    o.importExportButtons = true;
    w->structurePage()->saveObj(o);
}

void tst_longValue::cleanup()
{
    FileDialogSeam::setHandler(nullptr);
    w.reset();
    QDir::setCurrent(QStringLiteral(".."));
}

formSdi *tst_longValue::importRecord(const QString &value, QString *previewCell)
{
    QFile file(QStringLiteral("import.csv"));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write("Name;Signature\nA;" + value.toUtf8() + "\nB;short\n");
    file.close();
    const QString path = QFileInfo(file).absoluteFilePath();
    FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tool_1")), Qt::LeftButton);
    formSdi *form = w->browseForm(1);
    if (!form)
        return nullptr;
    QTest::mouseClick(form->list->findChild<QToolButton *>(QStringLiteral("btn_Import")), Qt::LeftButton);
    auto *dialog = form->findChild<modalImport *>();
    if (!dialog)
        return nullptr;
    if (previewCell)
        *previewCell = dialog->findChild<QTableView *>(QStringLiteral("tablePreview"))->model()->index(0, 1).data().toString();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok")), Qt::LeftButton);
    if (!QTest::qWaitFor([form] { return form->list->rows()->rowCount() == 2; }, 20000))
        return nullptr;
    QTableView *table = form->list->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(form->list->rows()->index(0, 0)).center());
    return form;
}

QString tst_longValue::stored() const
{
    QSqlQuery q(*w->database());
    q.exec(QStringLiteral("SELECT f2 FROM t1 WHERE f1 = 'A'"));
    return q.next() ? q.value(0).toString() : QStringLiteral("NO RECORD");
}

void tst_longValue::inEditor(formSdi *form, const std::function<void(formModal *)> &step)
{
    ModalDriver driver;
    driver.drive(form->detail->findChild<QToolButton *>(QStringLiteral("btn_Edit")), {step});
    QCOMPARE(driver.unexpected, 0);
    QVERIFY(driver.notices.isEmpty());
}

void tst_longValue::importedValueComesBackWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("a million characters without a space") << token(1000000);
    QString words;
    for (int i = 0; words.size() < 200000; ++i)
        words += QStringLiteral("word%1 ").arg(i % 97);
    QTest::newRow("words") << words.trimmed();
    // Letters outside the first plane, two code units each, from an odd
    // place on: a seam never falls between the two.
    QString astral = QStringLiteral("a");
    for (int i = 0; i < 15000; ++i)
        astral += QString::fromUcs4(U"\U0001F600", 1);
    QTest::newRow("letters beyond the first plane") << astral;
}

void tst_longValue::importedValueComesBackWhole()
{
    QFETCH(QString, value);
    formSdi *form = importRecord(value);
    QVERIFY(form);
    QCOMPARE(stored(), value);
    QCOMPARE(form->detail->recordId, form->list->selected());
    auto *shown = form->detail->findChild<longTextEdit *>(QStringLiteral("text_1"));
    QVERIFY(shown);
    QCOMPARE(shown->value(), value);
    // Copied from the detail area whole, as it is stored.
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), value);
    inEditor(form, [&](formModal *e) {
        auto *edit = e->findChild<longTextEdit *>(QStringLiteral("text_1"));
        QVERIFY(edit);
        QCOMPARE(edit->value(), value);
        // Typed into and the typing taken back: the value is the same again.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        press(Qt::Key_End, 1, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy"));
        press(Qt::Key_Backspace, 2);
        QCOMPARE(edit->value(), value);
        QTest::mouseClick(e->findChild<QPushButton *>(QStringLiteral("ctrl_Save")), Qt::LeftButton);
    });
    QCOMPARE(stored(), value);
    QCOMPARE(shown->value(), value);
    QVERIFY(TestEnv::boxes().isEmpty());
}

// A value of three pieces (no space, 25,000 characters): seams after 10,000
// and 20,000 characters, each one more cursor place. The cursor goes there
// by keys from the start.
void tst_longValue::editsAtTheSeams_data()
{
    QTest::addColumn<int>("rights"); // Right presses from the start
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");

    const QString value = token(25000);
    const int seam = longTextEdit::pieceLength; // the end of the first piece; one more: the next one's start
    const auto inserted = [&](int at, const QString &text) { return QString(value).insert(at, text); };
    const auto removed = [&](int at, int count) { return QString(value).remove(at, count); };
    QTest::newRow("Enter in a piece") << 5 << "enter" << inserted(5, "\n");
    QTest::newRow("Enter at the end of a piece") << seam << "enter" << inserted(seam, "\n");
    QTest::newRow("Enter at the start of the next piece") << seam + 1 << "enter" << inserted(seam, "\n");
    QTest::newRow("Backspace at the start of a piece") << seam + 1 << "backspace" << removed(seam - 1, 1);
    QTest::newRow("Backspace at the end of a piece") << seam << "backspace" << removed(seam - 1, 1);
    QTest::newRow("Delete at the end of a piece") << seam << "delete" << removed(seam, 1);
    QTest::newRow("Delete at the start of the next piece") << seam + 1 << "delete" << removed(seam, 1);
    QTest::newRow("a letter at the start of a piece") << seam + 1 << "type" << inserted(seam, "x");
    QTest::newRow("a long paste at the end of a piece") << seam << "paste" << inserted(seam, pastedText());
    QTest::newRow("a selection over the seam typed over")
        << seam - 2 << "select" << QString(value).replace(seam - 2, 4, "x");
}

QString tst_longValue::pastedText()
{
    return QStringLiteral("line one\n") + token(21000).toLower();
}

void tst_longValue::editsAtTheSeams()
{
    QFETCH(int, rights);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    const QString value = token(25000);
    formSdi *form = importRecord(value);
    QVERIFY(form);
    inEditor(form, [&](formModal *e) {
        auto *edit = e->findChild<longTextEdit *>(QStringLiteral("text_1"));
        QVERIFY(edit);
        QCOMPARE(edit->document()->blockCount(), 3);
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), edit);
        press(Qt::Key_Home, 1, Qt::ControlModifier);
        press(Qt::Key_Right, rights);
        if (action == "enter") {
            press(Qt::Key_Return);
        } else if (action == "backspace") {
            press(Qt::Key_Backspace);
        } else if (action == "delete") {
            press(Qt::Key_Delete);
        } else if (action == "type") {
            QTest::keyClicks(edit, QStringLiteral("x"));
        } else if (action == "paste") {
            QGuiApplication::clipboard()->setText(pastedText());
            QTest::keySequence(edit, QKeySequence::Paste);
            // Held in pieces too.
            for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
                QVERIFY(b.length() <= 2 * longTextEdit::pieceLength + 1);
        } else if (action == "select") {
            press(Qt::Key_Right, 5, Qt::ShiftModifier); // 4 characters and the seam
            // Copied as typed, without a break at the seam.
            press(Qt::Key_C, 1, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), value.mid(rights, 4));
            QTest::keyClicks(edit, QStringLiteral("x"));
        }
        QCOMPARE(edit->value(), expected);
        // Taken back by Ctrl+Z and done again by Ctrl+Shift+Z.
        press(Qt::Key_Z, 1, Qt::ControlModifier);
        QCOMPARE(edit->value(), value);
        press(Qt::Key_Z, 1, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit->value(), expected);
        QTest::mouseClick(e->findChild<QPushButton *>(QStringLiteral("ctrl_Save")), Qt::LeftButton);
    });
    QCOMPARE(stored(), expected);
}

// The list and the import's preview show a long value's start, not all of it.
void tst_longValue::listAndPreviewShowTheStart()
{
    const QString value = token(300000);
    QString preview;
    formSdi *form = importRecord(value, &preview);
    QVERIFY(form);
    const QString start = value.left(fieldControls::cellLength) + QChar(0x2026);
    QCOMPARE(preview, start);
    QCOMPARE(form->list->rows()->index(0, 1).data().toString(), start);
    QCOMPARE(form->list->rows()->index(1, 1).data().toString(), QStringLiteral("short"));
    QCOMPARE(stored(), value);
}

VESK_TEST_MAIN(tst_longValue)
#include "tst_longValue.moc"
