#pragma once

#include "Types.h"

#include <QDate>
#include <QMap>
#include <QMultiHash>
#include <QStringList>
#include <QWidget>

class WindowHost;
class omField;
class omObject;
namespace Ui {
class areaFilter;
}

// The filter strip of a browse form: one control per field with its filter
// flag (text, date, switch, link). Every change hands the whole filter on
// through FilterChanged. Link controls are filled from the filter-lists
// answer, which the browse form asks for with comboRequests().
class areaFilter : public QWidget
{
    Q_OBJECT

public:
    areaFilter(WindowHost *mainWindow, omObject *object);
    ~areaFilter() override;

    bool isEmpty() const;
    QString comboRequests() const;
    void setComboData(const QString &answer);
    void setFilterControlValue(int fieldId, const QString &data);
    void collectFilter(bool emitSignal);

    // The control of a field, for the browse form's tests and screenshots.
    QWidget *control(int fieldId) const { return controls.value(fieldId); }
    QMultiHash<FieldType, QString> filter;

    // The date a date filter starts at (and returns to on Clear); invalid
    // when the field names no rule.
    static QDate initialDate(const omField *field, const QDate &today);

Q_SIGNALS:
    void FilterChanged(const QMultiHash<FieldType, QString> &filter);

private Q_SLOTS:
    void btnClearClicked();
    void filterChanged();
    void radioFilterChanged();

private:
    void addFilterControl(omField *field);
    void applyDefault(omField *field, QWidget *control);

    Ui::areaFilter *ui;
    WindowHost *mainWindow;
    omObject *object;
    // By field id: the order of the controls does not change the filter's meaning.
    QMap<int, omField *> fields;
    QMap<int, QWidget *> controls;
    QStringList comboRequestList;
    bool loading = false;
};
