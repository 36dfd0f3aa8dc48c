#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <memory>

class WindowHost;
class csvImportReader;
class csvPreviewModel;
class omObject;
class Ui_modalImport;

// The check of a CSV file before its records are imported into an object:
// the file decoded in an encoding the user may change, its header matched
// with the object's fields, every cell converted to its stored form and
// shown in a preview; blank rows are left out and counted. "Import" emits
// the import text with the duplicate policy, after a box that tells of
// cells that did not convert and header names that match no field lets the
// user go back; a file with a line that cannot be imported keeps it disabled.
class modalImport : public QDialog
{
    Q_OBJECT

public:
    modalImport(QWidget *parent, WindowHost *mainWindow, omObject *object);
    ~modalImport() override;

    // Asks for a CSV file and opens the dialog on it, shown; null when the
    // user cancelled or the file could not be read (the user was told).
    static modalImport *openChosenFile(QWidget *parent, WindowHost *mainWindow, omObject *object);

    // Reads the chosen file whole: a regular file only, within the bound
    // of an import's file; false, the user told, else (a file gone is not told).
    static bool readChosenFile(const QString &path, WindowHost *mainWindow, QWidget *parent, QByteArray *content);

    // The file's first line (unused: the header comes from the content) and its bytes.
    void setData(const QByteArray &firstLine, const QByteArray &content);

    // Each codec once by its name, sorted, UTF-8 first.
    static QStringList encodingNames();

Q_SIGNALS:
    // The rcImport request: the object id, "|;" and the import text.
    void Import(int objectId, const QByteArray &request);

private Q_SLOTS:
    void encodingChanged();
    void importClicked();

private:
    void decode();
    void parseCsv();
    void setBusy(bool on);
    QString translated(const QString &key) const;

    Ui_modalImport *ui;
    WindowHost *mainWindow;
    omObject *object;
    QByteArray rawData;
    QByteArray decodedText; // rawData in the chosen encoding, as UTF-8
    // The import text is made by the reader at the click (csvImportReader::importText).
    QByteArray encoding;
    std::unique_ptr<csvImportReader> reader;
    csvPreviewModel *preview;
};
