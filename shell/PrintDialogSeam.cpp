#include "PrintDialogSeam.h"

#include <QPrintDialog>

namespace {
PrintDialogSeam::Handler &currentHandler()
{
    static PrintDialogSeam::Handler handler;
    return handler;
}
}

bool PrintDialogSeam::exec(QPrinter *printer, QWidget *parent)
{
    if (currentHandler())
        return currentHandler()(printer, parent);
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void PrintDialogSeam::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}
