#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class WindowHost;
class omField;
class omObject;
class QGridLayout;
class QHBoxLayout;
namespace Ui {
class areaDetail;
}

// The right-hand part of a browse form: one record's values, read-only, on
// the object's detail tabs, with the record's actions. It never reads the
// database; every action leaves it as a signal.
class areaDetail : public QWidget
{
    Q_OBJECT

public:
    areaDetail(WindowHost *mainWindow, omObject *object);
    ~areaDetail() override;

    // Read by the browse form for its detail request; the answer's values
    // come back in the order of these maps.
    int objectId;
    int recordId = -1;
    QMap<int, int> fieldOfColumn;    // column -> field id
    QMap<int, QString> columnSpecs;  // column -> spec of the value shown
    QMap<int, QString> linkIdSpecs;  // link column -> spec of the linked record id
    QMap<int, int> linkedRecordIds;  // link column -> linked record id shown

    void setRecordId(int recordId);
    // The detail answer's values for the record set by setRecordId: the
    // empty text is a record with one empty value unless no record is set.
    void showRecord(const QString &values);
    void clearValues();
    void findControlSetValue(int col, const QString &value);
    void showFirstTab();
    // The tab code of the first tab that holds a field taking a value (tabs
    // without fields are not shown, tabs of captions only take nothing), and
    // that tab made current, where a new record starts.
    int firstTabCode() const;
    void showFirstInputTab();
    // Moves to the next tab and asks for its editor, for the given record
    // (the one just saved) or, with -1, for the record shown. False on the
    // last tab.
    bool editNextTab(int forRecordId = -1);
    void setButtonsEnabled(bool on);
    // Each tab scrolls its fields below its buttons (a detail taller than
    // the screen).
    void scrollFields();

    // The dynamic property in which a template button keeps its template's path.
    static constexpr const char *templatePathProperty = "templatePath";

Q_SIGNALS:
    void OpenModal(int objId, int recordId, int tabCode, bool autoOpened, bool copy);
    void DeleteRecord(int recordId);
    void GotoObj(int linkedObjectId, int linkedRecordId);
    // The template button's template, by its absolute path.
    void ExportToHWE(const QString &templatePath, int objId, int recordId);

public Q_SLOTS:
    void btnCopyClicked();
    void btnEditClicked();
    void btnDelClicked();
    void templateHtmlClicked();
    void templateWordClicked();
    void templateWord2Clicked();
    void templateExcelClicked();
    void templateExcel2Clicked();
    void gotoObjForm();
    void openObjFolder();

private:
    void addFieldControl(QHBoxLayout *row, omField *field);
    QWidget *findControl(const QString &col) const;
    void loadTemplates();
    void templateClicked();
    // The current tab's code, or the first one taking a value when the
    // current one holds captions only.
    int currentTabCode() const;
    int tabCodeOfPage(int page) const;
    int firstInputPage() const;

    Ui::areaDetail *ui;
    WindowHost *mainWindow;
    omObject *object;
    QList<QGridLayout *> grids; // designer order, removed pages included
    QStringList pageTitles;     // the real name of each shown tab, by page
    QList<bool> pageTakesValue; // by page: it holds a field with a value
    // What the template buttons show: the icon size, then each button's
    // kind and template path.
    QStringList templateListing;
    bool templatesListed = false;
};
