#pragma once

#include "sizeSavingDialog.h"

#include <QString>
#include <QStringList>

class Translator;
namespace Ui {
class modalConst;
}

// Edits one constant: its name and its value. The result leaves by
// SaveConst just before the dialog accepts itself; it deletes itself on close
// and remembers its size under "modalConst".
class modalConst : public sizeSavingDialog
{
    Q_OBJECT

public:
    modalConst(QWidget *parent, Translator *translator);
    ~modalConst() override;

    // Presets the dialog for editing the constant of that name.
    void setConst(const QString &name, const QString &value);
    // The names of all constants: an edited constant may not take the name
    // of another one (its value would be lost).
    void setTakenNames(const QStringList &names);

    QString oldName;  // the edited constant's name; empty for a new one

Q_SIGNALS:
    void SaveConst(const QString &name, const QString &value, const QString &oldName = QString());

public Q_SLOTS:
    void save();

private Q_SLOTS:
    void nameEdited(const QString &text);

private:
    bool nameTaken(const QString &name) const;
    static QString quotesToApostrophes(QString text);

    Ui::modalConst *ui;
    QStringList m_takenNames;
    bool m_editing = false;  // setConst was called (an edited name may be empty)
};
