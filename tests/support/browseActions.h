#pragma once

#include "areaList.h"
#include "Translator.h"
#include "areaListModel.h"
#include "formSdi.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

// What a person does on a browse form and in the controls of its detail
// area and record editor; the suites that drive the real window share these.
namespace browseActions {

// Opens the list's context menu over the row as a right click does, and
// picks the action of that text.
inline void contextAction(formSdi *form, int row, const QString &text)
{
    QTableView *table = form->list->table();
    const QPoint at = table->visualRect(form->list->rows()->index(row, 0)).center();
    bool picked = false;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *a : menu->actions())
            if (Translator::withoutMnemonic(a->text()) == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                picked = true;
            }
        if (!picked)
            menu->close();
    });
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &event);
    QVERIFY2(picked, qPrintable(text));
}

// The date's digits as typed into the control: its sections in the order
// shown, each in full.
inline QString dateDigits(const QDateEdit *edit, const QDate &date)
{
    QString digits = edit->displayFormat();
    digits.replace(QRegularExpression("\\bM+\\b"), "MM").replace(QRegularExpression("\\bd+\\b"), "dd");
    digits.remove(QRegularExpression("[^Mdy]"));
    return date.toString(digits);
}

// Tabs from the control before it into the date control, which then has its
// first section selected, and types the date's digits in the order shown;
// each section, typed in full, moves on to the next.
inline void tabIntoDate(QWidget *before, QDateEdit *edit, const QDate &date)
{
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(edit->hasFocus());
    QTest::keyClicks(edit, dateDigits(edit, date));
    QCOMPARE(edit->date(), date);
}

// Enters the date control as a Tab does (its first section selected) and
// types the date. A day that the month lacks in the year shown so far (29
// February while a common year is shown) is cut to the month's end as it is
// typed; a person sees that and types the date once more.
inline void typeDate(QDateEdit *edit, const QDate &date)
{
    for (int attempt = 0; attempt < 2 && edit->date() != date; ++attempt) {
        edit->clearFocus();
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, dateDigits(edit, date));
    }
    QCOMPARE(edit->date(), date);
}

// Clicks the variant of that text in a switch's frame.
inline void pickVariant(QWidget *frame, const QString &text)
{
    for (QRadioButton *b : frame->findChildren<QRadioButton *>())
        if (b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            QVERIFY(b->isChecked());
            return;
        }
    QFAIL(qPrintable("no variant " + text));
}

}
