/*
 * Shows the program's message boxes as modal QMessageBox dialogs. The box's kind picks the icon
 * and its texts become the buttons. install() makes show() the MessageSeam handler.
 * showMessageBox() and askYesNo() fill in a box and pass it through MessageSeam::show(), so
 * whichever handler is installed answers them.
 */
#include "MessageBoxes.h"
#include "ScreenMessageBox.h"
#include "Translator.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(MessageSeam::Kind kind)
{
    switch (kind) {
    case MessageSeam::Critical:
        return QMessageBox::Critical;
    case MessageSeam::Warning:
        return QMessageBox::Warning;
    case MessageSeam::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::Information;
    }
}

QString buttonText(const Translator *translator, const char *key)
{
    const QString text = QString::fromUtf8(key);
    return withMnemonic(translator, text);
}

}

void MessageBoxes::install()
{
    MessageSeam::setHandler(&MessageBoxes::show);
}

int MessageBoxes::show(const MessageSeam::Box &box)
{
    ScreenMessageBox message(iconOf(box.kind), box.title, box.text, qobject_cast<QWidget *>(box.parent));
    // With no buttons given, a single Ok is shown and the answer is always 0.
    if (box.buttons.isEmpty()) {
        message.addButton(QMessageBox::Ok);
        message.exec();
        return 0;
    }
    const int count = int(box.buttons.size());
    // An out-of-range default is clamped, e.g. defaultButton 5 with 2 buttons becomes 1, and -1
    // becomes 0.
    const int defaultIndex = qBound(0, box.defaultButton, count - 1);
    // An escape index outside the button list falls back to the default button, so Esc and Enter
    // then give the same answer.
    const int escapeIndex = box.escapeButton >= 0 && box.escapeButton < count ? box.escapeButton : defaultIndex;
    const bool question = box.kind == MessageSeam::Question;
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < count; ++i) {
        QMessageBox::ButtonRole role;
        // Only the escape button gets the No or Reject role; every other button is Yes or Accept.
        if (i == escapeIndex)
            role = question ? QMessageBox::NoRole : QMessageBox::RejectRole;
        else
            role = question ? QMessageBox::YesRole : QMessageBox::AcceptRole;
        buttons.append(message.addButton(box.buttons.at(i), role));
    }
    message.setDefaultButton(static_cast<QPushButton *>(buttons.at(defaultIndex)));
    message.setEscapeButton(buttons.at(escapeIndex));
    message.exec();
    // If the clicked button is not one of these (indexOf gives -1), the escape button's index is
    // returned.
    const int chosen = int(buttons.indexOf(message.clickedButton()));
    return chosen >= 0 ? chosen : escapeIndex;
}

void MessageBoxes::showMessageBox(const Translator *translator, const QString &text, QObject *parent, int kind)
{
    MessageSeam::Kind boxKind = MessageSeam::Information;
    const char *title = "Information";
    if (kind == 0) {
        boxKind = MessageSeam::Critical;
        title = "Error";
    } else if (kind == 1) {
        boxKind = MessageSeam::Warning;
        title = "Warning";
    }
    MessageSeam::show(boxKind, translate(translator, title), text, parent);
}

bool MessageBoxes::askYesNo(const Translator *translator, const QString &title, const QString &text,
                            QObject *parent, bool yesIsDefault)
{
    MessageSeam::Box box;
    box.kind = MessageSeam::Question;
    box.title = title;
    box.text = text;
    box.parent = parent;
    box.buttons = {buttonText(translator, "Yes"), buttonText(translator, "No")};
    box.defaultButton = yesIsDefault ? 0 : 1;
    // No is the escape button, so Esc returns 1 and askYesNo gives false.
    box.escapeButton = 1;
    return MessageSeam::show(box) == 0;
}
