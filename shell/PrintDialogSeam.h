#pragma once

#include <functional>

class QPrinter;
class QWidget;

// Every print dialog of the program goes through here, so the program shows
// the real dialog and tests set the printer up (a PDF file) and accept.
class PrintDialogSeam
{
public:
    // True when the user accepted the dialog: the printer is set up to print on.
    using Handler = std::function<bool(QPrinter *printer, QWidget *parent)>;

    static bool exec(QPrinter *printer, QWidget *parent);
    // An empty handler restores the real dialog.
    static void setHandler(Handler handler);
};
