#pragma once

#include <QDialog>
#include <QString>

class EngineHost;
class WindowHost;
namespace Ui {
class modalTemplate;
}

// The small dialog in which a new blank template of an object is named and
// given its kind. It offers the kinds this computer can produce, makes the
// object's template folder, refuses a name that is taken or that would not
// stay a plain file in that folder, and hands the new file's path on by one
// of its signals.
class modalTemplate : public QDialog
{
    Q_OBJECT

public:
    // Kinds by the main window's office versions.
    modalTemplate(QWidget *parent, WindowHost *mainWindow, const QString &objectName);
    // The same with the versions given: the host translates and shows the
    // boxes.
    modalTemplate(QWidget *parent, EngineHost *host, int wordVersion, int excelVersion, const QString &objectName);
    ~modalTemplate() override;

    // Kind codes, as the type box's item data.
    enum Kind { Html = 0, Doc = 1, Docx = 2, Xls = 3, Xlsx = 4 };
    // ".html" ... ".xlsx"; empty for any other code.
    static QString suffixOf(int kind);
    // A name stays one plain file in the template folder: nothing that
    // safeFileName would change, no leading "." and no "..".
    static bool nameAllowed(const QString &name);

Q_SIGNALS:
    void HtmlTemplate(QString path, QString name);
    void WordTemplate(QString path);
    void ExcelTemplate(QString path);

private Q_SLOTS:
    void nameEdited(const QString &text);
    void save();

private:
    void fillKinds(int wordVersion, int excelVersion);
    // Red for a name that cannot be saved; the tooltip says why when the
    // name itself is refused.
    void markName(const QString &trimmed);
    QString refusalText() const;

    Ui::modalTemplate *ui;
    EngineHost *host;
    QString templateObjectName;
};
