// The print module (libvesk_print.so): the program's only use of the print
// library, loaded when something is first printed (PrintDialogSeam.h).
#include "PrintDialogSeam.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFormat>
#include <QUrl>

namespace {

// Printing lays out a copy of the document, and the copy keeps neither the
// page's folder (its base address) nor the pictures the viewer loaded from
// there: a relative picture would print as an empty frame. So each picture
// the document names is handed to it under that name first, which the copy
// takes along.
void keepPictures(QTextDocument *document)
{
    QSet<QString> names;
    const QList<QTextFormat> formats = document->allFormats();
    for (const QTextFormat &format : formats)
        if (format.isImageFormat())
            names.insert(format.toImageFormat().name());
    for (const QString &name : qAsConst(names)) {
        if (name.isEmpty())
            continue;
        const QUrl url(name);
        const QVariant picture = document->resource(QTextDocument::ImageResource, url);
        if (picture.isValid())
            document->addResource(QTextDocument::ImageResource, url, picture);
    }
}

}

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
    if (accepted) {
        keepPictures(text->document());
        text->print(&printer);
    }
    return accepted;
}

static_assert(std::is_same_v<decltype(vesk_printText), PrintDialogSeam::PrintFunction>,
              "the seam calls the module's entry point through this type");
