#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes a file by replacing whatever stands at its name, never through it.
// The bytes go to a new file created exclusively beside the name (hidden,
// ".~vesk-<pid>@<computer>@<namespace>-XXXXXX.<suffix>", ProcessMark) and
// are renamed over the name once complete: a symbolic link at the name is
// replaced, not followed, and until commit() the name keeps what it had. QSaveFile is no substitute: it writes through
// a link at its name.
//
// A new file that is never committed is removed when the object goes, so an
// uncommitted one also serves as a scratch copy beside the name.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the new file, open for writing; false when none can be made.
    bool open();
    // The new file while it is open (QuaZip writes into it).
    QFile *device() { return &m_file; }
    bool write(const QByteArray &bytes);
    // Completes the new file without renaming it; it can then be read at
    // temporaryPath(). commit() may still follow.
    bool close();
    QString temporaryPath() const { return m_temporary; }

    // Closes and renames the new file over the name.
    bool commit();
    // The same, only while nothing stands at the name; false and taken()
    // when something does (the new file then stays, uncommitted).
    bool commitIfFree();
    bool taken() const { return m_taken; }
    // Removes the new file; the name keeps what it had.
    void cancel();

    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // The whole file in one call.
    static bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // Whether a file name is one this class gives its new files.
    static bool isTemporaryName(const QString &fileName);

private:
    bool fail(const QString &why);
    bool finishRename(int result);

    QString m_path;
    QString m_temporary;
    QFile m_file;
    QString m_error;
    bool m_committed = false;
    bool m_taken = false;
};
