#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QTextEdit;
class QWidget;

// Every print dialog of the program goes through here, so the program shows
// the real dialog and tests set the printer up (a PDF file) and accept. The
// printing itself is a module of its own (libvesk_print.so beside the engine
// library), loaded at the first print: linked into the program, the print
// library would be loaded and linked at every start.
class PrintDialogSeam
{
public:
    // True when the user accepted the dialog: the printer is set up to print on.
    using Handler = std::function<bool(QPrinter *printer, QWidget *parent)>;

    enum Outcome { Printed, Cancelled, NoModule };
    // Prints the text on the printer the dialog sets up. NoModule when the
    // print module cannot be loaded: 'reason', when given, then gets the
    // loader's words.
    static Outcome printText(QTextEdit *text, QWidget *parent, QString *reason = nullptr);
    // An empty handler restores the real dialog.
    static void setHandler(Handler handler);

    // The module's entry point, found by this name: the handler, empty for
    // the real dialog.
    using PrintFunction = bool(QTextEdit *text, QWidget *parent, const Handler &handler);
    static constexpr const char *moduleFile = "libvesk_print.so";
    static constexpr const char *printSymbol = "vesk_printText";
};
