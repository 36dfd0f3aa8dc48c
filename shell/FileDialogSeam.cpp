#include "FileDialogSeam.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLayout>

namespace {
FileDialogSeam::Handler &currentHandler()
{
    static FileDialogSeam::Handler handler;
    return handler;
}

// Bounds the folder box of a file dialog each time the dialog is shown (the
// dialog makes its parts and sizes the box as it shows). It watches the
// application rather than the dialog: a filter installed later sees an
// event first, so the bound is in the dialog's minimum size before the
// screen keeper fits the dialog to the screen, still unmapped. Fitted only
// once mapped, the window manager may lose the new size and keep the
// dialog as wide as the folder's path, past a small screen.
class FolderBoxBound : public QObject
{
public:
    explicit FolderBoxBound(QFileDialog *dialog) : dialog(dialog) { qApp->installEventFilter(this); }
    ~FolderBoxBound() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == dialog && event->type() == QEvent::Show && !event->spontaneous())
            if (auto *folders = dialog->findChild<QComboBox *>(QStringLiteral("lookInCombo"))) {
                // A minimum of its own rules over the one it asks for.
                folders->setMinimumWidth(folders->fontMetrics().averageCharWidth() * 20);
                // The dialog's minimum follows now, not when the event loop turns.
                if (QLayout *layout = dialog->layout())
                    layout->activate();
            }
        return false;
    }

private:
    QFileDialog *const dialog;
};

QString realDialog(const FileDialogSeam::Request &r)
{
    // Built here rather than through the static functions: a save takes a
    // default suffix, so that the dialog asks before it replaces the file
    // named without one, and the folder box is bounded (see below).
    QFileDialog dialog(r.parent, r.caption, r.dir, r.mode == FileDialogSeam::Directory ? QString() : r.filter);
    switch (r.mode) {
    case FileDialogSeam::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(r.defaultSuffix);
        break;
    case FileDialogSeam::Directory:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    default:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    }
    // The folder box is made as wide as the folder's whole path, and the
    // dialog with it, past a small screen: it keeps a width of its own.
    FolderBoxBound bound(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString askFor(FileDialogSeam::Mode mode, QWidget *parent, const QString &caption, const QString &dir,
               const QString &filter, const QString &defaultSuffix = QString())
{
    FileDialogSeam::Request request;
    request.mode = mode;
    request.parent = parent;
    request.caption = caption;
    request.dir = dir;
    request.filter = filter;
    request.defaultSuffix = defaultSuffix;
    return FileDialogSeam::ask(request);
}
}

QString FileDialogSeam::ask(const Request &request)
{
    return currentHandler() ? currentHandler()(request) : realDialog(request);
}

QString FileDialogSeam::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    return askFor(OpenFile, parent, caption, dir, filter);
}

QString FileDialogSeam::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter, const QString &defaultSuffix)
{
    return askFor(SaveFile, parent, caption, dir, filter, defaultSuffix);
}

QString FileDialogSeam::showDialog(const Request &request)
{
    return realDialog(request);
}

QString FileDialogSeam::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return askFor(Directory, parent, caption, dir, QString());
}

void FileDialogSeam::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}
