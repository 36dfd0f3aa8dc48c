#pragma once

#include <QDialog>
#include <QStringList>

class Translator;
namespace Ui {
class modalName;
}

// The small dialog in which a detail tab's name is typed.
class modalName : public QDialog
{
    Q_OBJECT

public:
    // names: the names the new one may not take.
    modalName(QWidget *parent, Translator *translator, QStringList names);
    ~modalName() override;

    // Presets the dialog for a new name of an existing tab.
    void setName(int key, const QString &name);

    int tabId = -1;
    QStringList names;

Q_SIGNALS:
    void NewName(int key, QString name);

private Q_SLOTS:
    void nameEdited(const QString &name);
    void save();

private:
    bool refused(const QString &typed, const QString &trimmed) const;

    Ui::modalName *ui;
    Translator *translator;
};
