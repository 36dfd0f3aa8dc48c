/*
 * Keeps the handler in a function-local static and passes it to the print module on each print.
 * The module reads an empty handler as the real dialog.
 */
#include "PrintDialogSeam.h"
#include "LibraryModule.h"

namespace {
PrintDialogSeam::Handler &currentHandler()
{
    static PrintDialogSeam::Handler handler;
    return handler;
}
}

PrintDialogSeam::Outcome PrintDialogSeam::printText(QTextEdit *text, QWidget *parent, QString *reason)
{
    PrintFunction *function = LibraryModule::entry<PrintFunction>(moduleFile, printSymbol, reason);
    if (!function)
        return NoModule;
    return function(text, parent, currentHandler()) ? Printed : Cancelled;
}

void PrintDialogSeam::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}
