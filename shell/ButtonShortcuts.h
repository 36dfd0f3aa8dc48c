#pragma once

class QAbstractButton;
class QKeySequence;

// A button has one shortcut of its own, and a text with a mnemonic makes
// that shortcut Alt and the letter: a button that also answers a key of its
// own (Ctrl+S) keeps that one and is clicked by its letter as well.
class ButtonShortcuts
{
public:
    // Gives the button the keys as its shortcut, after its text's mnemonic
    // has been set: Alt and the marked letter then click it too.
    static void add(QAbstractButton *button, const QKeySequence &keys);
};
