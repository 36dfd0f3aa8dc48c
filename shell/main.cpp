#include "MainWindow.h"
#include "MessageBoxes.h"
#include "MorloStyle.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(new MorloStyle);
    MessageBoxes::install();
    int rc = 0;
    {
        MainWindow window;
        window.show();
        rc = app.exec();
    }
    return rc;
}
