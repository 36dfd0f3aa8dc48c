#include "ButtonShortcuts.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

void ButtonShortcuts::add(QAbstractButton *button, const QKeySequence &keys)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
    button->setShortcut(keys);
    if (mnemonic.isEmpty() || mnemonic == keys)
        return;
    auto *letter = new QShortcut(mnemonic, button);
    // Clicked as its own shortcut would click it: not while it is disabled.
    QObject::connect(letter, &QShortcut::activated, button, [button] { button->animateClick(); });
}
