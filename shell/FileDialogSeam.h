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
        // Save only: added inside the dialog to a name typed without a
        // suffix, so that the dialog asks before it replaces that file.
        QString defaultSuffix;
    };

    // The answer is the chosen path, empty when the user cancelled.
    using Handler = std::function<QString(const Request &)>;

    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter = QString());
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter = QString(), const QString &defaultSuffix = QString());
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);

    static QString ask(const Request &request);
    // The real dialog, whatever the handler: a test's handler may show it
    // and answer it as a person does.
    static QString showDialog(const Request &request);
    // An empty handler restores the real dialogs.
    static void setHandler(Handler handler);
};
