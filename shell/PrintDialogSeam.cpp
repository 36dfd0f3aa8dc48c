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
    auto *function = reinterpret_cast<PrintFunction *>(LibraryModule::symbol(moduleFile, printSymbol));
    return function && function(text, parent, currentHandler());
}

void PrintDialogSeam::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}
