// The print module (libvesk_print.so): the program's only use of the print
// library, loaded when something is first printed (PrintDialogSeam.h).
#include "PrintDialogSeam.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>

extern "C" Q_DECL_EXPORT bool vesk_printText(QTextEdit *text, QWidget *parent, const PrintDialogSeam::Handler &handler)
{
    QPrinter printer(QPrinter::ScreenResolution);
    bool accepted = false;
    if (handler) {
        accepted = handler(&printer, parent);
    } else {
        QPrintDialog dialog(&printer, parent);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (accepted)
        text->print(&printer);
    return accepted;
}

static_assert(std::is_same_v<decltype(vesk_printText), PrintDialogSeam::PrintFunction>,
              "the seam calls the module's entry point through this type");
