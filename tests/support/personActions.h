#pragma once

#include "ctorFixture.h"

#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// What a person does to the widgets of a window: clicks, typing, choosing.
// The suites that drive the real windows share these.
namespace personActions {

template<class T>
T *child(QWidget *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qWarning("no %s in %s", qPrintable(name), qPrintable(parent->objectName()));
    return found;
}

inline void click(QWidget *widget)
{
    // Radio buttons take a click on their indicator, at the left.
    const QPoint at = qobject_cast<QRadioButton *>(widget) ? QPoint(6, widget->height() / 2) : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

inline QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}

inline void clickItem(QListWidget *list, QListWidgetItem *item)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Types one character into the widget that has the keyboard, as its key
// gives it; QTest's own typing knows the ASCII keys only.
inline void typeChar(QChar c)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the keyboard");
    if (c.unicode() < 0x80) {
        QTest::keyClick(target, char(c.unicode()));
        return;
    }
    const auto key = Qt::Key(c.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, target, key, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, key, QString(c), Qt::NoModifier);
}

// Clicks into the edit and pastes text there with Ctrl+V, as from another
// program.
inline void pasteInto(QLineEdit *edit, const QString &text)
{
    // A click into a window makes it the active one, as a window manager
    // does (a tool window counts as active while its parent is).
    QWidget *window = edit->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window);
    }
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QVERIFY(edit->hasFocus());
    QApplication::clipboard()->setText(text);
    QTest::keySequence(edit, QKeySequence::Paste);
}

// Selects the whole text and types over it.
inline void retype(QLineEdit *edit, const QString &text)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// Steps through the items with the arrow keys to the one of that text.
inline void choose(QComboBox *box, const QString &text)
{
    const int target = box->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    for (int guard = 0; box->currentIndex() != target && guard < 50; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(box->currentIndex(), target);
}

inline void showTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

// --- the object dialog: its toolbox of field kinds and its field list ----

inline QListWidgetItem *toolOf(QWidget *dialog, const QString &kind)
{
    return itemOf(child<QListWidget>(dialog, "listToolbox"), kind);
}

inline void addByDoubleClick(QWidget *dialog, const QString &kind)
{
    QListWidget *tools = child<QListWidget>(dialog, "listToolbox");
    const QPoint at = tools->visualItemRect(toolOf(dialog, kind)).center();
    QTest::mousePress(tools->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tools->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tools->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tools->viewport(), Qt::LeftButton, {}, at);
}

// A drag that dragParent started (its QDrag child carries the data),
// dropped on the dialog's field list at that point.
inline void dropOnFields(QWidget *dialog, QObject *dragParent, const QPoint &at)
{
    QListWidget *fields = child<QListWidget>(dialog, "listFields");
    auto *drag = new QDrag(dragParent);
    auto *mime = new QMimeData;
    mime->setData("application/x-qabstractitemmodeldatalist", QByteArray());
    drag->setMimeData(mime);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(fields->viewport(), &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(fields->viewport(), &dropped);
    delete drag;
}

// A drag of a toolbox kind, dropped under the last field.
inline void addByDrop(QWidget *dialog, const QString &kind)
{
    QListWidget *tools = child<QListWidget>(dialog, "listToolbox");
    QListWidget *fields = child<QListWidget>(dialog, "listFields");
    clickItem(tools, toolOf(dialog, kind));
    dropOnFields(dialog, tools, QPoint(fields->viewport()->width() / 2, fields->viewport()->height() - 3));
}

// The field of that name dragged onto the upper half of the target field,
// so that it goes before it.
inline void moveFieldBefore(QWidget *dialog, const QString &name, const QString &target)
{
    QListWidget *fields = child<QListWidget>(dialog, "listFields");
    clickItem(fields, itemOf(fields, name));
    const QRect r = fields->visualItemRect(itemOf(fields, target));
    dropOnFields(dialog, fields, QPoint(r.center().x(), r.top() + 1));
}

inline void selectField(QWidget *dialog, const QString &name)
{
    QListWidget *fields = child<QListWidget>(dialog, "listFields");
    QListWidgetItem *item = itemOf(fields, name);
    QVERIFY2(item, qPrintable(name));
    clickItem(fields, item);
    QVERIFY(item->isSelected());
}

// A detail tab added on the dialog's tab page and named in its own dialog;
// the dialog then shows its fields page again.
// In the object dialog: a switch field of that name and those variants,
// typed into the variant boxes in order.
inline void addSwitchField(QWidget *dialog, const QString &name, const QStringList &variants)
{
    addByDoubleClick(dialog, "Switch");
    retype(child<QLineEdit>(dialog, "editRadioName"), name);
    for (int i = 0; i < variants.size(); ++i)
        QTest::keyClicks(child<QLineEdit>(dialog, QStringLiteral("editRadioValue%1").arg(i + 1)), variants.at(i));
}

// In the object dialog: "Client" of a Name (its main field, in the filter)
// and a City (in the list), saved.
inline void defineClientNameCity(QWidget *dialog)
{
    QTest::keyClicks(child<QLineEdit>(dialog, "editName"), "Client");
    addByDoubleClick(dialog, "String");
    retype(child<QLineEdit>(dialog, "editStringName"), "Name");
    click(child<QRadioButton>(dialog, "rbStringInFilterYes"));
    addByDoubleClick(dialog, "String");
    retype(child<QLineEdit>(dialog, "editStringName"), "City");
    click(child<QRadioButton>(dialog, "rbStringInListYes"));
    QTest::mouseClick(child<QPushButton>(dialog, "ctrl_Save"), Qt::LeftButton);
}

inline void addDetailTab(QWidget *dialog, const QString &name)
{
    auto *tabs = child<QTabWidget>(dialog, "tabs_PropTabs");
    showTab(tabs, 1);
    onNextModal([name](QWidget *named) {
        QCOMPARE(named->objectName(), QString("modalName"));
        QTest::keyClicks(child<QLineEdit>(named, "editName"), name);
        QTest::mouseClick(child<QPushButton>(named, "ctrl_Save"), Qt::LeftButton);
    });
    click(child<QToolButton>(dialog, "btn_DetCreate"));
    showTab(tabs, 0);
}

}
