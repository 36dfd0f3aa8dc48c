#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Every message and question box of the program goes through here, so the
// program shows a real box and tests answer and record them. The engine
// knows no widgets: the user interface installs the handler that shows them.
class MessageSeam
{
public:
    enum Kind { Critical = 0, Warning = 1, Information = 2, Question = 3 };

    struct Box {
        Kind kind = Critical;
        QString title;
        QString text;
        QObject *parent = nullptr;  // a QWidget, or null for the main window
        QStringList buttons;        // empty: one Ok button
        int defaultButton = 0;
        int escapeButton = -1;      // -1: the default one
    };

    using Handler = std::function<int(const Box &)>;

    // Shows the box; returns the index of the chosen button (0 for Ok).
    static int show(const Box &box);
    static int show(Kind kind, const QString &title, const QString &text, QObject *parent = nullptr);
    // An empty handler restores the default, which writes the box to the
    // debug output and answers with its default button.
    static void setHandler(Handler handler);
};

// A modal critical box with the given title and text and one Ok button.
void criticalBox(const QString &title, const QString &text);
