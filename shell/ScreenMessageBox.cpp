#include "ScreenMessageBox.h"
#include "ScreenKeeper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QTextOption>

ScreenMessageBox::ScreenMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent)
    : QMessageBox(icon, title, text, NoButton, parent)
{
    // A text that can be selected (a path to copy) is laid out by a
    // document, whose wrapping can be chosen.
    setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByMouse);
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->installEventFilter(this);
}

bool ScreenMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    // The label lays its text out anew whenever it is told to (a resize of
    // the box by the window manager can do it), taking the toolkit's
    // wrapping again, and would draw a long path cut at its edge: before it
    // draws, the wrapping is set again, and the box sized for it.
    if (event->type() == QEvent::Paint && isVisible())
        if (auto *label = qobject_cast<QLabel *>(watched))
            if (QTextDocument *text = label->findChild<QTextDocument *>(); text && keepWrapping(label, text))
                QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return false;
}

bool ScreenMessageBox::keepWrapping(QLabel *label, QTextDocument *text)
{
    label->heightForWidth(label->width());
    QTextOption option = text->defaultTextOption();
    if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere)
        return false;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setDefaultTextOption(option);
    return true;
}

bool ScreenMessageBox::event(QEvent *event)
{
    const bool result = QMessageBox::event(event);
    // The toolkit sizes the box as it shows and at every layout request,
    // each time choosing the text's wrapping anew.
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        wrapText();
    return result;
}

void ScreenMessageBox::wrapText()
{
    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QTextDocument *text = label ? label->findChild<QTextDocument *>() : nullptr;
    if (!text || !layout() || !isVisible())
        return;
    // No wider than the screen has room for (the toolkit lets a box on a
    // small screen take its whole width, frame not counted).
    const QSize room = ScreenKeeper::room(this);
    if (width() > room.width()) {
        setFixedWidth(room.width());
        layout()->activate();
    }
    // The label sets its text's options when it lays the text out anew: it
    // does so now, then keeps the wrapping chosen here.
    label->setMinimumHeight(0);
    keepWrapping(label, text);
    // The label's lines at the width the box gives it, and the box as tall
    // as its parts then are.
    const auto neededHeight = [this, label] {
        label->setMinimumHeight(0);
        layout()->activate();
        label->setMinimumHeight(label->heightForWidth(label->width()));
        layout()->invalidate();
        layout()->activate();
        return layout()->totalMinimumSize().height();
    };
    int needed = neededHeight();
    // A text taller than the screen takes the screen's whole width first.
    if (needed > room.height() && width() < room.width()) {
        setFixedWidth(room.width());
        needed = neededHeight();
    }
    if (needed != height())
        setFixedHeight(needed);
    // As the toolkit does after sizing the box: no second round.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}
