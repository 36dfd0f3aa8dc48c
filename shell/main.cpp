#include "FirstPaintProbe.h"
#include "LateWindowIcon.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "MorloStyle.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application object took the C library's locale from the
    // environment; printf and strtod in any library would then write and read
    // "157,5". Numbers shown to the person go through QLocale, not this.
    std::setlocale(LC_NUMERIC, "C");
    // An untitled window carries the program's name: the product's, not the
    // lower-case file name. (A display name would be appended to every title.)
    QCoreApplication::setApplicationName(QStringLiteral("Vesk"));
    // The desktop matches the windows to the menu entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VESK_APP_ID));
    QApplication::setStyle(new MorloStyle);
    MessageBoxes::install();
    int rc = 0;
    {
        MainWindow window;
        FirstPaintProbe::installIfAsked(&window);
        window.show();
        LateWindowIcon::giveAfterFirstPaint(&window);
        rc = app.exec();
    }
    return rc;
}
