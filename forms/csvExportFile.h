#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class EngineHost;
class WindowHost;
class QWidget;
class omField;
class omObject;

// The CSV file a browse form's export writes from the data core's answer
// (code 28): a header of the field names, then one line per record, each
// cell as the list shows it, in the chosen encoding without a byte-order
// mark. The file has no quoting, so a shown text holding ";" refuses the
// export, as does a character that the encoding cannot hold: nothing is
// replaced behind the user's back. The file is replaced atomically.
class csvExportFile
{
public:
    // The exported fields in answer order; an encoding the codec registry
    // does not know leaves the system's.
    csvExportFile(EngineHost *host, const QList<const omField *> &fields, const QString &encodingName);

    // Builds the file's bytes from the answer; false, with message(), when refused.
    bool build(const QByteArray &answer);
    // Writes the bytes built; false, with message(), when the file could not
    // be written (an existing file is then left as it was).
    bool save(const QString &path);

    const QByteArray &bytes() const { return m_bytes; }
    // Rich text for the user after a refusal or a failed write.
    const QString &message() const { return m_message; }

    // The whole of a browse form's answer: build, ask for the file name
    // (starting at "<current folder>/<object name>.csv"), write; every
    // failure shown in a critical box with the form as parent.
    static void saveAnswer(WindowHost *mainWindow, QWidget *form, const omObject *object,
                           const QList<const omField *> &fields, const QByteArray &answer);
    // Its second half, after build() and once the work shown is over: the
    // refusal shown, or the file name asked for and the file written.
    void finish(WindowHost *mainWindow, QWidget *form, const omObject *object);

private:
    QString translated(const QString &key) const;
    bool makeBytes(const QByteArray &answer);
    bool refuseSemicolon(int row, const QStringList &shown, int column);
    bool refuseUnencodable(const QStringList &lines);

    EngineHost *m_host;
    QList<const omField *> m_fields;
    QString m_encoding;
    QByteArray m_bytes;
    QString m_message;
    bool m_built = false;
};
