#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every file dialog of the program goes through here, so the program shows
// the real dialog and tests answer it with a path of their own.
class FileDialogSeam
{
public:
    enum Mode { OpenFile, SaveFile, Directory };

    struct Request {
        Mode mode = OpenFile;
        QWidget *parent = nullptr;
        QString caption;
        QString dir;
        QString filter; // files only
    };

    // The answer is the chosen path, empty when the user cancelled.
    using Handler = std::function<QString(const Request &)>;

    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter = QString());
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter = QString());
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);

    static QString ask(const Request &request);
    // An empty handler restores the real dialogs.
    static void setHandler(Handler handler);
};
