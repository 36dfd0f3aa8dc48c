#pragma once

#include "MessageSeam.h"

class QObject;
class Translator;

// The program's real message boxes: installed as the MessageSeam handler at
// start-up, so every box the engine or a window asks for is a QMessageBox.
class MessageBoxes
{
public:
    // Makes show() the handler of MessageSeam.
    static void install();
    // Shows the box modally; returns the index of the chosen button (0 for
    // the single Ok). The escape button (the default one unless the box says
    // otherwise) takes the No or Reject role, so Esc answers it.
    static int show(const MessageSeam::Box &box);

    // The main window's message box: kind 0 a critical box titled "Error",
    // 1 a warning "Warning", any other an information box "Information";
    // one Ok button, over parent (the main window passes itself when the
    // caller gave none). Goes through MessageSeam, so tests record it.
    static void showMessageBox(const Translator *translator, const QString &text, QObject *parent, int kind);

    // A question with Yes and No, translated; true for Yes. Esc answers No.
    static bool askYesNo(const Translator *translator, const QString &title, const QString &text,
                         QObject *parent, bool yesIsDefault = false);
};
