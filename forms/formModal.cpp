/*
 * Builds and runs the modal record editor for one tab of an object: setRecord() lays out one
 * control per field of that tab, LoadData() asks for values and next numbers, and saveClicked()
 * sends the touched fields back as an insert or an update. Each control has an index that appears
 * both as a key of plainControls or linkControls (index to field id) and in its object name
 * (prefix_index); answers find their controls through that index. Requests go out through
 * RequestData in two stages: values and numbers first, then combo rows from LoadNext() once the
 * first answer has arrived. touched decides which fields are saved, and in copy mode (mode 3) the
 * other tabs' fields travel along in otherTabValues.
 */
#include "formModal.h"
#include "ColumnScroller.h"
#include "ScreenKeeper.h"
#include "formsLog.h"
#include "Translator.h"
#include "WindowHost.h"
#include "displayHelpers.h"
#include "entryNotice.h"
#include "fieldControls.h"
#include "firstUseSetup.h"
#include "longTextEdit.h"
#include "nullDateEdit.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "ui_formModal.h"

#include "ButtonShortcuts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTimer>
#include <cmath>
#include <limits>

namespace {

// The next-number minimum: the default as the whole number it is, never in
// exponent form.
QString wholeNumber(double value)
{
    // Rounds half up: 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor(value + 0.5);
    // A NaN or infinite default is sent as "0".
    if (!std::isfinite(rounded))
        return QStringLiteral("0");
    const double limit = double(std::numeric_limits<int>::max());
    // Clamping to the int range before the cast means a default of 1e30 is sent as 2147483647.
    return QString::number(qint64(qBound(-limit, rounded, limit)));
}

// The focus and text selection that wait until the dialog is shown.
void later(QWidget *target, bool selectNumber)
{
    QPointer<QWidget> guard(target);
    // The timer uses the target as its context, and the guard is checked again before use, so a
    // control deleted within the 100 ms is never touched.
    QTimer::singleShot(100, target, [guard, selectNumber] {
        if (!guard)
            return;
        // A number spin is only selected here; its focus comes from the separate call that
        // addControl() makes for the first control.
        if (selectNumber) {
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(guard.data()))
                spin->selectAll();
        } else {
            guard->setFocus(Qt::OtherFocusReason);
            // Showing the dialog may have dropped the selection made with the text.
            if (auto *edit = qobject_cast<QLineEdit *>(guard.data()))
                edit->selectAll();
        }
    });
}

}

formModal::formModal(WindowHost *mainWindow, int objectId, int tabCode, bool autoOpened)
    : sizeSavingDialog(mainWindow->hostWidget()), ui(new Ui::formModal), mainWindow(mainWindow), objectId(objectId),
      tabCode(tabCode), autoOpened(autoOpened)
{
    ui->setupUi(this);
    // A title bar with its close button only.
    setWindowFlags(Qt::Drawer | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // The dialog deletes itself when it closes, so callers must not keep a plain pointer to it
    // past finished.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->ctrl_Save->setStyleSheet(QStringLiteral("QPushButton {font-weight: bold;}"));
    // The name carries the object id and the tab code: object 5, tab 2 gives "formModal_5_2".
    setObjectName(QStringLiteral("formModal_%1_%2").arg(objectId).arg(tabCode));
    object = mainWindow->objectById(objectId);
    const QString objectName = object ? object->name : QString();
    const QString tabName = object ? object->detailTabs.value(tabCode) : QString();
    setWindowTitle(objectName + QLatin1String(" - ") + tabName);
    // The result decides later in setRecord() whether the editor sizes itself to its contents.
    sizeRestored = restoreSize();
    Translator *tr = mainWindow->translator();
    ui->ctrl_Save->setText(tr->withMnemonic(ui->ctrl_Save->text()));
    ui->ctrl_Cancel->setText(tr->withMnemonic(ui->ctrl_Cancel->text()));
    // The expression allows no "|", "<", ">" or "&", so typing any of them into a line edit is
    // refused; every line edit shares this one validator, which the dialog owns.
    validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([^|<>&]+$)")), this);
    ButtonShortcuts::add(ui->ctrl_Save, QKeySequence::Save);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &formModal::saveClicked);
    // Only the click of the press that made a date fall back is held: a
    // press let go of elsewhere holds no later one, by mouse or by key.
    connect(ui->ctrl_Save, &QPushButton::pressed, this, [this] {
        // When the press moves focus onto Save, fellBack fires before pressed, so fellBackUnseen
        // already holds that date here and becomes the held click.
        heldClick = fellBackUnseen;
        fellBackUnseen.clear();
    });
    connect(ui->ctrl_Save, &QPushButton::released, this, [this] {
        // The clear is queued because clicked comes after released and must still see the hold; a
        // release away from the button emits no clicked, and the queued clear drops the hold.
        if (heldClick)
            QMetaObject::invokeMethod(this, [this] { heldClick.clear(); }, Qt::QueuedConnection);
    });
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // finished fires on both accept and reject; RecordGone goes out only when an update answer
    // reported the record gone.
    connect(this, &QDialog::finished, this, [this] {
        if (recordGone)
            Q_EMIT RecordGone();
    });
}

formModal::~formModal()
{
    // The widgets built by ui are the dialog's children, so only the Ui object itself is deleted
    // here.
    delete ui;
}

QString formModal::modalItem(ModalSub sub, const QString &data) const
{
    // Every request item is the object id, the sub-request and its data, joined by sep::Part:
    // object 7 asking for a next number gives "7", Part, msNextNumber, Part, data.
    return QString::number(objectId) + QLatin1String(sep::Part) + QString::number(sub) + QLatin1String(sep::Part) +
           data;
}

void formModal::setRecord(int id, bool copy)
{
    if (copy) {
        // Copy mode keeps the source record id for loading, and saveClicked() sends an insert for
        // it.
        mode = 3;
        sourceRecordId = id;
    } else {
        // An id of -1 means a new record (mode 1); any other id edits that stored record (mode 2).
        mode = id == -1 ? 1 : 2;
        recordId = id;
    }
    // Without the object the mode is still set, but no control is built.
    if (!object)
        return;
    QGridLayout *grid = ui->gridLayout;
    int row = 0;
    bool longText = false;
    QList<omField *> otherNumbers;
    for (const omFieldPtr &ptr : object->fields) {
        omField *field = ptr.get();
        // Fields of other tabs get no control; only a copy collects them, so that the new record
        // carries their values too.
        if (field->tab != tabCode) {
            if (mode == 3 && field->type != ftLabel) {
                const auto *number = field->type == ftNumber ? static_cast<omNumberField *>(field) : nullptr;
                if (number && number->autogenerate) {
                    // A copy takes the next number here too, not the copied one;
                    // the minimum stands until the answer comes.
                    otherNumbers << field;
                    // The minimum is replaced by the number that arrives in the msNextNumber
                    // answer.
                    otherTabValues.insert(field->id, wholeNumber(number->defaultValue));
                } else {
                    // This empty placeholder is filled by the msOtherTabValues answer, which
                    // accepts only ids already present here.
                    otherTabValues.insert(field->id, QString());
                }
            }
            continue;
        }
        if (field->type == ftLabel) {
            auto *label = new QLabel(field->name);
            label->setTextFormat(Qt::PlainText);
            label->setObjectName(QStringLiteral("label"));
            // A label spans both columns and takes a row of its own.
            grid->addWidget(label, row++, 0, 1, 2);
            continue;
        }
        auto *hl = new QHBoxLayout;
        hl->setObjectName(QStringLiteral("hl_%1").arg(row));
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(3);
        // addControl() may add nothing, for an unhandled type or a missing linked object, hence
        // the count check below.
        addControl(hl, field);
        fieldControls::addFieldRow(grid, row, field, hl);
        if (!field->isWide() && hl->count() > 0)
            hl->addStretch(1);
        longText = longText || field->isLongText();
        ++row;
    }
    // Without a long-text box, a spacer row takes up the spare height so the field rows stay at
    // the top.
    if (!longText)
        grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0, 1, 2);
    // Requests for the other tabs' autogenerated numbers take indexes past
    // the controls, so their answers cannot reach a control.
    int index = plainControls.size() + linkControls.size();
    for (omField *field : otherNumbers) {
        otherTabNumbers.insert(index, field->id);
        // Each request carries the default minimum stored in otherTabValues.
        numberRequests.insert(index, modalItem(msNextNumber, QString::number(index) + QLatin1String(sep::Cell) +
                                                                 QString::number(field->id) + QLatin1String(sep::Cell) +
                                                                 otherTabValues.value(field->id)));
        ++index;
    }
    // An editor taller than the screen scrolls its controls between the
    // title and the buttons, which stay in sight.
    const QSize room = ScreenKeeper::room(this);
    if (minimumSizeHint().height() > room.height())
        scrollControls();
    // A saved size is kept as it is; otherwise the editor fits its contents.
    if (!sizeRestored)
        adjustSize();
    // A scrolling editor with no saved size grows to the full screen height.
    if (scrolled && height() < room.height() && !sizeRestored)
        resize(width(), room.height());
}

void formModal::scrollControls()
{
    auto *area = new ColumnScroller(this, QStringLiteral("scrollCenter"));
    // replaceWidget() returns the layout item that held modalCenter, and that item is deleted; the
    // widget itself moves into the scroll area.
    delete ui->verticalLayout_2->replaceWidget(ui->modalCenter, area);
    area->take(ui->modalCenter);
    scrolled = true;
}

void formModal::addControl(QHBoxLayout *row, omField *field)
{
    // The index is the number of controls made so far, so indexes run 0, 1, 2 in field order, and
    // a field that makes no control uses none.
    const int index = plainControls.size() + linkControls.size();
    QWidget *control = nullptr;
    QWidget *focus = nullptr;
    switch (field->type) {
    case ftObject: {
        omObject *linked = mainWindow->objectById(static_cast<omObjLinkField *>(field)->sourceObjectId);
        // A link to an object that cannot be found gets no control and no index.
        if (!linked)
            return;
        linkControls.insert(index, field->id);
        int owner = -1;
        // Looks for an earlier combo request for the same linked object: the data after the second
        // Part reads index, Cell, object id, and so on, so cell 1 is the object id.
        for (auto it = comboRequests.cbegin(); it != comboRequests.cend(); ++it) {
            const QStringList cells = it.value().section(QLatin1String(sep::Part), 2).split(QLatin1String(sep::Cell));
            if (cells.value(1) == QString::number(linked->id)) {
                owner = it.key();
                break;
            }
        }
        // Combos linking the same object share one request; fillCombos() gives the answer's model
        // to the owner and every sharer.
        if (owner >= 0)
            sharedCombos.insert(owner, index);
        else
            comboRequests.insert(
                index, modalItem(msComboRows, QString::number(index) + QLatin1String(sep::Cell) +
                                                  QString::number(linked->id) + QLatin1String(sep::Cell) +
                                                  QString::number(linked->mainFieldId()) + QLatin1String(sep::Cell) +
                                                  QLatin1String(linked->sortAscending ? "1" : "0")));
        control = createLinkCombo(index);
        focus = control;
        break;
    }
    case ftString: {
        plainControls.insert(index, field->id);
        const auto *text = static_cast<omStringField *>(field);
        control = text->longText ? createTextEdit(index, text->defaultValue) : createLineEdit(index, text->defaultValue);
        focus = control;
        break;
    }
    case ftNumber: {
        plainControls.insert(index, field->id);
        const auto *number = static_cast<omNumberField *>(field);
        if (number->autogenerate)
            numberRequests.insert(index, modalItem(msNextNumber, QString::number(index) + QLatin1String(sep::Cell) +
                                                                     QString::number(field->id) +
                                                                     QLatin1String(sep::Cell) +
                                                                     wholeNumber(number->defaultValue)));
        control = createNumberSpin(index, number->decimals, number->defaultValue);
        focus = control;
        break;
    }
    case ftDate:
        plainControls.insert(index, field->id);
        control = createDateEdit(index);
        focus = control;
        break;
    case ftSwitch:
        plainControls.insert(index, field->id);
        control = createRadioGroup(index, static_cast<omRadioField *>(field)->variants);
        focus = control;
        break;
    default:
        return;
    }
    row->addWidget(control, 1);
    // Only the first control created gets the delayed focus.
    if (focusFirst) {
        focusFirst = false;
        later(focus, false);
    }
}

void formModal::touch(int index)
{
    // touched keeps each index once, in the order first touched.
    if (!touched.contains(index))
        touched.append(index);
}

QWidget *formModal::createLineEdit(int index, const QString &value)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edit_%1").arg(index));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    edit->setValidator(validator);
    edit->setText(value);
    // The text is selected now if this is the first control; later() selects it again after the
    // dialog is shown.
    if (focusFirst)
        edit->selectAll();
    // A non-empty default counts as touched, so it is saved even if left unchanged.
    if (!value.isEmpty())
        touch(index);
    // textEdited fires only for the user's edits and not for setText(), so a loaded value does not
    // mark the line touched.
    connect(edit, &QLineEdit::textEdited, this, &formModal::ctrlValueChanged);
    entryNotice::tellRefusals(edit, QStringLiteral("& < > |"), mainWindow->translator());
    return edit;
}

QWidget *formModal::createTextEdit(int index, const QString &value)
{
    auto *edit = new longTextEdit;
    edit->setObjectName(QStringLiteral("text_%1").arg(index));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Tab goes on to the next control, as from every other one; typed into
    // the text it would hold the keyboard there for good.
    edit->setTabChangesFocus(true);
    edit->setValue(value);
    if (!value.isEmpty())
        touch(index);
    connect(edit, &QPlainTextEdit::textChanged, this, &formModal::ctrlValueChanged);
    return edit;
}

QWidget *formModal::createNumberSpin(int index, int decimals, double value)
{
    QDoubleSpinBox *spin = fieldControls::numberSpin(QStringLiteral("dspin_%1").arg(index), decimals);
    spin->setContextMenuPolicy(Qt::NoContextMenu);
    spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    spin->setValue(value);
    if (focusFirst)
        later(spin, true);
    // Numbers are touched unconditionally, so they are always saved.
    touch(index);
    connect(spin, &QDoubleSpinBox::valueChanged, this, &formModal::ctrlValueChanged);
    return spin;
}

QWidget *formModal::createDateEdit(int index)
{
    nullDateEdit *edit = fieldControls::dateEdit(QStringLiteral("date_%1").arg(index));
    fieldControls::calendarPopup(edit, mainWindow->translator());
    edit->tellNoSuchDate(mainWindow->translator());
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // A fresh record's date starts at today and is saved.
    if (freshRecord()) {
        edit->setDate(QDate::currentDate());
        touch(index);
    } else {
        // A stored record shows what it holds; no date stays none unless the
        // user sets one. A copy saves what it shows.
        edit->clearDate();
        // A copy saves the date it shows, even when that is no date.
        if (mode == 3)
            touch(index);
    }
    connect(edit, &QDateEdit::dateChanged, this, [this, index] {
        // settingValue is set while setControlValue() runs, so loaded dates do not count as
        // touched.
        if (!settingValue)
            touch(index);
    });
    // A press on Save took the keyboard from a date typed unfinished: the
    // date it holds shows only now, and is not saved by that press's click.
    connect(edit, &typedDateEdit::fellBack, this, [this, edit](Qt::FocusReason reason) {
        // Only a mouse press that put the focus on Save marks the date; the press handler then
        // turns that mark into the held click.
        if (reason == Qt::MouseFocusReason && QApplication::focusWidget() == ui->ctrl_Save)
            fellBackUnseen = edit;
    });
    return edit;
}

QWidget *formModal::createRadioGroup(int index, const QStringList &variants)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("radio_%1").arg(index));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < variants.size(); ++i) {
        auto *button = new QRadioButton(shownAsTyped(variants.at(i)), frame);
        button->setObjectName(QStringLiteral("rb_%1").arg(i));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        layout->addWidget(button, 1);
        connect(button, &QRadioButton::clicked, this, [this, index] { touch(index); });
    }
    layout->addStretch();
    // Focusing the frame focuses its first radio button.
    if (!variants.isEmpty())
        frame->setFocusProxy(frame->findChild<QRadioButton *>());
    const QList<QRadioButton *> buttons = frame->findChildren<QRadioButton *>();
    // New and copied records always save the switch; a stored record saves it only after a click.
    if (freshRecord() || mode == 3)
        touch(index);
    // A stored record without a chosen variant keeps none.
    if (freshRecord() && !buttons.isEmpty())
        buttons.first()->setChecked(true);
    return frame;
}

QWidget *formModal::createLinkCombo(int index)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("widget4Select"));
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(holder);
    layout->setObjectName(QStringLiteral("innerHL"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *combo = new QComboBox(holder);
    combo->setObjectName(QStringLiteral("combo_%1").arg(index));
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->setEditable(false);
    combo->setMaxVisibleItems(50);
    // The popup is made when it may be about to open, not with every editor.
    firstUseSetup::attach(combo, [combo] { combo->view()->setTextElideMode(Qt::ElideRight); });
    layout->addWidget(combo, 1);
    holder->setFocusProxy(combo);
    // findCombo() searches this list: the holder's name has no "_", so findInGrid() cannot reach
    // the combo.
    linkCombos.append(combo);
    connect(combo, &QComboBox::currentIndexChanged, this, &formModal::ctrlValueChanged);
    return holder;
}

QComboBox *formModal::findCombo(const QString &index) const
{
    for (QComboBox *combo : linkCombos)
        if (fieldControls::indexPart(combo->objectName()) == index)
            return combo;
    return nullptr;
}

QWidget *formModal::findControl(const QString &index) const
{
    return fieldControls::findInGrid(ui->gridLayout, index);
}

void formModal::setControlValue(int index, const QString &value)
{
    const QString key = QString::number(index);
    // Combos are looked up first, through linkCombos; every other control is looked up through the
    // grid.
    QWidget *control = findCombo(key);
    if (!control)
        control = findControl(key);
    if (!control) {
        qCDebug(lcForms) << "control not found:" << index;
        return;
    }
    const QString name = control->objectName();
    // dateChanged checks this flag, so a date set here is not counted as touched.
    settingValue = true;
    if (name.startsWith(QLatin1String("dspin"))) {
        static_cast<QDoubleSpinBox *>(control)->setValue(value.toDouble());
    } else if (name.startsWith(QLatin1String("date"))) {
        auto *edit = static_cast<nullDateEdit *>(control);
        // A fresh control keeps its first date when nothing valid comes.
        if (!freshRecord() || value.toLongLong() != 0)
            edit->setDay(value);
    } else if (name.startsWith(QLatin1String("edit"))) {
        auto *edit = static_cast<QLineEdit *>(control);
        edit->setText(value);
        edit->setCursorPosition(0);
        // A copy saves the loaded line text even if it is never edited.
        if (mode == 3)
            touch(index);
    } else if (name.startsWith(QLatin1String("combo"))) {
        auto *combo = static_cast<QComboBox *>(control);
        bool ok = false;
        int id = value.toInt(&ok);
        if (!ok)
            id = -1;
        // The wanted id is remembered so that fillCombos() can select it when rows arrive later;
        // if the rows are already there, it is selected now.
        linkedIds.insert(index, id);
        if (combo->count() > 0)
            combo->setCurrentIndex(combo->findData(QString::number(id)));
    } else if (name.startsWith(QLatin1String("text"))) {
        static_cast<longTextEdit *>(control)->setValue(value);
    } else if (name.startsWith(QLatin1String("radio"))) {
        const QList<QRadioButton *> buttons = control->findChildren<QRadioButton *>();
        bool ok = false;
        const int position = value.toInt(&ok);
        // An empty stored value is no variant, not the first one.
        if (ok && position >= 0 && position < buttons.size())
            buttons.at(position)->setChecked(true);
    } else {
        qCDebug(lcForms) << "NOT FOUND";
    }
    settingValue = false;
}

QString formModal::getControlValue(const QString &index, int fieldId) const
{
    const omField *field = omObject::fieldById(object, fieldId);
    if (!field)
        return QString();
    QWidget *control = field->type == ftObject ? static_cast<QWidget *>(findCombo(index)) : findControl(index);
    if (!control) {
        qCDebug(lcForms) << "getControlValue: ctrl not found";
        return QString();
    }
    switch (field->type) {
    case ftNumber:
        // Fixed notation with the field's decimals: 3.5 with 2 decimals gives "3.50".
        return QString::number(static_cast<QDoubleSpinBox *>(control)->value(), 'f',
                               static_cast<const omNumberField *>(field)->decimals);
    case ftDate:
        return QString::number(static_cast<nullDateEdit *>(control)->day());
    case ftSwitch: {
        const QList<QRadioButton *> buttons = control->findChildren<QRadioButton *>();
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons.at(i)->isChecked())
                return QString::number(i);
        // "-1" means no variant is chosen, matching how setControlValue() leaves every button
        // unchecked for a position out of range.
        return QStringLiteral("-1");
    }
    case ftObject: {
        auto *combo = static_cast<QComboBox *>(control);
        // No selection gives an empty string; the empty first row gives its stored -1 as "-1".
        const QVariant data = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
        return data.isValid() ? data.toString() : QString();
    }
    case ftString:
        if (static_cast<const omStringField *>(field)->longText)
            return static_cast<longTextEdit *>(control)->value().trimmed().remove(QLatin1Char('|'));
        return static_cast<QLineEdit *>(control)->text().trimmed();
    default:
        return QString();
    }
}

void formModal::ctrlValueChanged()
{
    // The sender's own name carries the index: "dspin_4" touches 4, and a sender whose name has no
    // "_" is ignored.
    const QString name = sender() ? sender()->objectName() : QString();
    if (!name.contains(QLatin1Char('_')))
        return;
    bool ok = false;
    const int index = fieldControls::indexPart(name).toInt(&ok);
    if (ok)
        touch(index);
}

void formModal::LoadData()
{
    // Stage 1 lets LoadNext() send the combo requests exactly once.
    loadStage = 1;
    QStringList items;
    // Control entries in index order, numbered fields left out when asked.
    const auto entries = [this](bool skipNumbers) {
        QHash<int, int> all = plainControls;
        all.insert(linkControls);
        QList<int> keys = all.keys();
        std::sort(keys.begin(), keys.end());
        QStringList out;
        for (int k : keys)
            if (!skipNumbers || !numberRequests.contains(k))
                out << QString::number(k) + QLatin1String(sep::KeyValue) + QString::number(all.value(k));
        return out;
    };
    const auto numberItems = [this] {
        QList<int> keys = numberRequests.keys();
        std::sort(keys.begin(), keys.end());
        QStringList out;
        for (int k : keys)
            out << numberRequests.value(k);
        return out;
    };
    if (freshRecord()) {
        // A fresh record asks only for its next numbers.
        items << numberItems();
    } else if (mode == 2) {
        QStringList list{QString::number(recordId)};
        list << entries(false);
        items << modalItem(msValues, list.join(QLatin1String(sep::Element)));
    } else if (mode == 3) {
        items << numberItems();
        QStringList list{QString::number(sourceRecordId)};
        list << entries(true);
        items << modalItem(msValues, list.join(QLatin1String(sep::Element)));
        QStringList fields{QString::number(sourceRecordId)};
        QList<int> ids = otherTabValues.keys();
        std::sort(ids.begin(), ids.end());
        for (int id : ids)
            if (!otherTabNumbers.values().contains(id))
                fields << QString::number(id);
        items << modalItem(msOtherTabValues, fields.join(QLatin1String(sep::Element)));
    }
    // With nothing to ask, the editor goes straight to the combo rows.
    if (items.isEmpty())
        LoadNext();
    else
        Q_EMIT RequestData(rcModalData, items.join(QLatin1String(sep::Item)).toUtf8());
}

void formModal::LoadNext()
{
    // The post-increment runs even when returning: LoadData() sets 1, the first call proceeds and
    // leaves 2, and the call after the combo answer sees 2 and stops.
    if (loadStage++ != 1 || comboRequests.isEmpty())
        return;
    QList<int> keys = comboRequests.keys();
    std::sort(keys.begin(), keys.end());
    QStringList items;
    for (int k : keys)
        items << comboRequests.value(k);
    Q_EMIT RequestData(rcModalData, items.join(QLatin1String(sep::Item)).toUtf8());
}

void formModal::HandleAnswer(int code, const QByteArray &answer)
{
    const QString text = QString::fromUtf8(answer);
    if (code == rcModalData) {
        for (const QString &item : text.split(QLatin1String(sep::Item), Qt::SkipEmptyParts)) {
            const QStringList parts = item.split(QLatin1String(sep::Part));
            if (parts.size() < 2)
                continue;
            const int sub = parts.at(0).toInt();
            if (sub == msValues) {
                for (const QString &pair : parts.at(1).split(QLatin1String(sep::Element), Qt::SkipEmptyParts)) {
                    // Each pair reads control index, KeyValue, stored value.
                    const QStringList halves = pair.split(QLatin1String(sep::KeyValue));
                    if (halves.size() == 2)
                        setControlValue(halves.at(0).toInt(), halves.at(1));
                }
            } else if (sub == msNextNumber && parts.size() == 3) {
                const int index = parts.at(1).toInt();
                // An other-tab number is kept for saving, and both kinds are remembered by field
                // id as offered numbers.
                if (otherTabNumbers.contains(index)) {
                    otherTabValues.insert(otherTabNumbers.value(index), parts.at(2));
                    offeredNumbers.insert(otherTabNumbers.value(index), parts.at(2));
                } else if (plainControls.contains(index)) {
                    setControlValue(index, parts.at(2));
                    offeredNumbers.insert(plainControls.value(index), parts.at(2));
                }
            } else if (sub == msComboRows && parts.size() == 3) {
                fillCombos(parts.at(1).toInt(), parts.at(2));
            } else if (sub == msOtherTabValues) {
                for (const QString &pair : parts.at(1).split(QLatin1String(sep::Element), Qt::SkipEmptyParts)) {
                    const QStringList halves = pair.split(QLatin1String(sep::KeyValue));
                    bool ok = false;
                    const int id = halves.value(0).toInt(&ok);
                    if (halves.size() == 2 && ok && otherTabValues.contains(id) && !otherTabNumbers.values().contains(id))
                        otherTabValues.insert(id, halves.at(1));
                }
            }
        }
        LoadNext();
    } else if (code == rcInsert || code == rcUpdate) {
        bool ok = false;
        // The first part is the record's id; a failure, or a negative value, is an error code.
        const int id = text.section(QLatin1String(sep::Part), 0, 0).toInt(&ok);
        if (!ok || id < 0) {
            // The request processor has told the user; the editor keeps
            // what was typed.
            recordGone = recordGone || (code == rcUpdate && id == rcErrRecordGone);
            return;
        }
        // The rest of the answer lists fields whose numbers were changed on saving.
        tellRenumbered(text.section(QLatin1String(sep::Part), 1));
        const bool openNext = mode == 1 || autoOpened;
        accept();
        Q_EMIT UpdateCaller(id, openNext);
    } else {
        qCDebug(lcForms) << "formModal::HandleAnswer: unknown code" << code;
    }
}

QString formModal::keptOfferedNumbers() const
{
    QList<int> ids = offeredNumbers.keys();
    std::sort(ids.begin(), ids.end());
    QStringList kept;
    for (int id : ids) {
        // A number the user typed over the offered one is the user's to keep.
        bool saved = false, offered = false;
        const double value = saveValues.value(id).toDouble(&saved);
        const double number = offeredNumbers.value(id).toDouble(&offered);
        // A number counts as kept only if the saved value equals the offered one as a number:
        // offered "12" and saved "12.00" count, while "13" does not.
        if (saveValues.contains(id) && saved && offered && value == number)
            kept << QString::number(id);
    }
    return kept.join(QLatin1String(sep::Cell));
}

void formModal::tellRenumbered(const QString &renumbered)
{
    QStringList lines;
    for (const QString &pair : renumbered.split(QLatin1String(sep::Element), Qt::SkipEmptyParts)) {
        const QStringList halves = pair.split(QLatin1String(sep::KeyValue));
        bool ok = false;
        const int fieldId = halves.value(0).toInt(&ok);
        const omField *field = ok && halves.size() == 2 ? omObject::fieldById(object, fieldId) : nullptr;
        if (!field)
            continue;
        // The editor shows the number the record has.
        const int index = plainControls.key(fieldId, -1);
        if (index != -1)
            setControlValue(index, halves.at(1));
        lines << mainWindow->translator()
                     ->translate(QStringLiteral(
                         "%1: the number %2 was given to another record meanwhile; this record got the number %3."))
                     .arg(field->name, offeredNumbers.value(fieldId), halves.at(1));
    }
    if (!lines.isEmpty())
        mainWindow->showMessageBox(lines.join(QLatin1Char('\n')), this, 2);
}

void formModal::fillCombos(int ownerIndex, const QString &rows)
{
    const QStringList list = rows.split(QLatin1String(sep::Element));
    // Every combo of the group links the same object: its records read as
    // that object's list shows them.
    const omField *link = omObject::fieldById(object, linkControls.value(ownerIndex, -1));
    // Row 0 is the empty choice with id -1; the records fill rows from 1 on, and a malformed row
    // stays blank. The dialog owns the one model that the group shares.
    auto *model = new QStandardItemModel(list.size() + 1, 1, this);
    model->setData(model->index(0, 0), QString());
    model->setData(model->index(0, 0), -1, Qt::UserRole);
    for (int i = 0; i < list.size(); ++i) {
        const QStringList cells = list.at(i).split(QLatin1String(sep::Cell));
        if (cells.size() != 2)
            continue;
        model->setData(model->index(i + 1, 0), displayText(mainWindow, cells.at(1), link));
        // The id is stored as the text it arrived as, which is why selection uses
        // findData(QString::number(...)).
        model->setData(model->index(i + 1, 0), cells.at(0), Qt::UserRole);
    }
    QList<int> indexes{ownerIndex};
    indexes << sharedCombos.values(ownerIndex);
    for (int index : indexes) {
        QComboBox *combo = findCombo(QString::number(index));
        if (!combo)
            continue;
        combo->setModel(model);
        // A loaded link takes precedence; a fresh record picks its default by exact,
        // case-sensitive text; anything else shows the empty row.
        if (linkedIds.contains(index)) {
            combo->setCurrentIndex(combo->findData(QString::number(linkedIds.value(index))));
        } else if (freshRecord()) {
            const auto *field =
                static_cast<const omObjLinkField *>(omObject::fieldById(object, linkControls.value(index)));
            const int row = field && !field->defaultValue.isEmpty()
                                ? combo->findText(field->defaultValue, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                : 0;
            // A default not found among the rows falls back to the empty row.
            combo->setCurrentIndex(row < 0 ? 0 : row);
        } else {
            combo->setCurrentIndex(0);
        }
    }
}

void formModal::saveClicked()
{
    // A held click only returns focus to the date, so the save is not sent.
    if (heldClick) {
        // Back to the date, which shows what the next click saves.
        const QPointer<typedDateEdit> date = heldClick;
        heldClick.clear();
        date->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A date typed that does not exist was told, and the field went back to
    // the date it held: the first save asked for after that shows that date.
    for (typedDateEdit *date : findChildren<typedDateEdit *>())
        if (date->takeTold()) {
            date->setFocus(Qt::OtherFocusReason);
            return;
        }
    // saveValues is rebuilt on every attempt, and keptOfferedNumbers() reads it afterwards.
    saveValues.clear();
    for (int index : std::as_const(touched)) {
        int fieldId = plainControls.value(index, -1);
        if (fieldId == -1)
            fieldId = linkControls.value(index, -1);
        if (fieldId == -1) {
            qCDebug(lcForms) << "SAVE: field not found, sn=" << index;
            continue;
        }
        saveValues.insert(fieldId, getControlValue(QString::number(index), fieldId));
    }
    // A copy adds the other tabs' values; their field ids are never on this tab, so nothing typed
    // here is overwritten.
    if (mode == 3)
        for (auto it = otherTabValues.cbegin(); it != otherTabValues.cend(); ++it)
            saveValues.insert(it.key(), it.value());
    // With nothing touched and nothing to copy, the editor closes without sending a request.
    if (saveValues.isEmpty()) {
        accept();
        return;
    }
    QList<int> ids = saveValues.keys();
    std::sort(ids.begin(), ids.end());
    QStringList pairs;
    for (int id : ids)
        pairs << QString::number(id) + QLatin1String(sep::Cell) + saveValues.value(id);
    const QString head = QString::number(objectId) + QLatin1String(sep::Part);
    // An update adds the record id after the object id; an insert carries only the object id, then
    // the id-value pairs.
    QString item = mode == 2 ? head + QString::number(recordId) + QLatin1String(sep::Part) : head;
    item += pairs.join(QLatin1String(sep::Element));
    const QString offered = keptOfferedNumbers();
    // The ids of offered numbers still saved unchanged go in an extra part, only when there are
    // any.
    if (!offered.isEmpty())
        item += QLatin1String(sep::Part) + offered;
    Q_EMIT RequestData(mode == 2 ? rcUpdate : rcInsert, item.toUtf8());
}
