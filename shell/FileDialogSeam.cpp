#include "FileDialogSeam.h"

#include <QFileDialog>

namespace {
FileDialogSeam::Handler &currentHandler()
{
    static FileDialogSeam::Handler handler;
    return handler;
}

QString realDialog(const FileDialogSeam::Request &r)
{
    switch (r.mode) {
    case FileDialogSeam::SaveFile: {
        if (r.defaultSuffix.isEmpty())
            return QFileDialog::getSaveFileName(r.parent, r.caption, r.dir, r.filter);
        // The static function takes no default suffix; added after the
        // dialog, it would name a file the dialog never asked about.
        QFileDialog dialog(r.parent, r.caption, r.dir, r.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(r.defaultSuffix);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
    }
    case FileDialogSeam::Directory:
        return QFileDialog::getExistingDirectory(r.parent, r.caption, r.dir);
    default:
        return QFileDialog::getOpenFileName(r.parent, r.caption, r.dir, r.filter);
    }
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
