#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QRegularExpressionValidator;
class Translator;
class omField;
class omObject;
namespace Ui {
class propField;
}

// The property editor beside the object dialog's field list: one page per
// field kind, each change written into the shown field at once. Whether the
// changes stay is the dialog's decision for the whole object.
class propField : public QWidget
{
    Q_OBJECT

public:
    propField(QWidget *parent, Translator *translator, const QList<omObject *> *objects, omObject *object);
    ~propField() override;

    void showField(omField *field);
    void showEmptyPage();
    void setObject(omObject *object);
    // Made ready for another dialog, as if new: nothing shown, the source
    // objects listed afresh, edited the object given. The pages and their
    // controls are made once; rebuilt under the style sheet, each would
    // leave some of the toolkit's memory behind.
    void startOver(omObject *object);
    QString language() const { return m_language; }
    void fillTabCombos();
    QString uniqueName(const QString &base) const;
    QStringList fieldNames() const;

    omField *current() const { return currentField; }

    // The name last typed for the shown field when it was refused (it holds
    // a bracket, or another field has it), with the field's id; the field
    // keeps its former name. Empty while the edit shows a name the field took.
    QString refusedName() const { return refused; }
    int refusedFieldId() const { return refusedId; }
    // Why refusedName is refused, translated.
    QString refusedReason() const;
    // Puts a refused name back into the shown field's name edit (showing the
    // field again puts its own name there) and gives the edit the focus.
    void showRefusedName(const QString &name);

Q_SIGNALS:
    void NameEdited(int fieldId, QString oldName, QString newName);

private Q_SLOTS:
    void fieldNameEdited(const QString &text);
    void fieldTabChanged(int index);
    void fieldInListYes();
    void fieldInListNo();

    void stringDefaultEdited(const QString &text);
    void stringLongChanged();
    void stringLinkChanged();
    void stringInFilterChanged();
    void numAutogenChanged();
    void numDecimalsChanged(int value);
    void numDefaultChanged(double value);
    void dateInFilterChanged();
    void dateFilterInitialChanged(int index);
    void dateFilterOffsetChanged(int value);
    void radioVariantsEdited();
    void radioInListChanged();
    void radioInFilterChanged();
    void radioFilterInitialChanged(const QString &text);
    void linkObjChanged(int index);
    void linkObjDefaultChanged(const QString &text);
    void objInListChanged();
    void objInFilterChanged();
    void objFilterInitialChanged(const QString &text);

private:
    void translateUi();
    void initControls();
    void connectSignals();
    void listSourceObjects();
    void showCommonRows(int page, QLineEdit *nameEdit, QComboBox *tabBox);
    void showStringField();
    void showNumberField();
    void showDateField();
    void showRadioField();
    void showObjLinkField();
    void showLabelField();
    void applyName(const QString &newName);
    void nameTyped(QLineEdit *edit, const QString &text);
    QLineEdit *shownNameEdit() const;
    QList<QComboBox *> tabCombos() const;

    Ui::propField *ui;
    Translator *translator;
    omField *currentField = nullptr;
    const QList<omObject *> *objects;
    omObject *object;
    QStringList names;
    bool updating = false;
    QString refused;
    int refusedId = -1;
    QString m_language; // the interface language of the texts
};
