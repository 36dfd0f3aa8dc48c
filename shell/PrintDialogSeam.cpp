#include "PrintDialogSeam.h"
#include "LibraryModule.h"

namespace {
PrintDialogSeam::Handler &currentHandler()
{
    static PrintDialogSeam::Handler handler;
    return handler;
}
}

bool PrintDialogSeam::printText(QTextEdit *text, QWidget *parent)
{
    PrintFunction *function = LibraryModule::entry<PrintFunction>(moduleFile, printSymbol);
    return function && function(text, parent, currentHandler());
}

void PrintDialogSeam::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}
