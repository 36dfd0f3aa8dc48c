/*
 * Starts the program in each interface language, opens its pages and dialogs, and checks every
 * text a widget shows against that language's table or the person's own names, and that each text
 * fits its control. collect walks a window's widgets into a list of Shown entries, each with the
 * widget's place, its text and, for size checks, a misfit note. TextCheck then turns the language
 * table, the locale's month and day names and the person's data into the set of texts allowed.
 * Modal dialogs are read through collectOpened, which hooks the next modal window, runs the look
 * function inside it and rejects it. The other cases cover message boxes, names with ampersands, a
 * long object toolbar, a link to an object without fields and the toolkit's file dialog. Each case
 * writes its language to the settings before it starts the window, because the window takes its
 * language when it starts.
 */
#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "MorloStyle.h"
#include "Settings.h"
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "areaDetail.h"
#include "areaFilter.h"
#include "areaList.h"
#include "formModal.h"
#include "formHtmlView.h"
#include "formSdi.h"
#include "modalImport.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "percentProgress.h"
#include "quietMainWindow.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTableView>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>


// A person who chose another language sees every window of the program in
// it: every text a window shows is that language's table text, apart from
// the person's own data (object, field, tab and variant names, values).
class tst_screenTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before all cases, init before each case and cleanup after each.
    void initTestCase();
    // Rows of language and window; windowTexts runs once for each row.
    void init();
    void cleanup();
    void windowTexts_data();
    void windowTexts();
    // Rows of language and message box, each with the English key of the box's title.
    void messageBoxes_data();
    void messageBoxes();
    void namesAsTyped();
    void manyObjectButtons();
    void brokenLinkColumn();
    void toolkitDialogs_data();
    void toolkitDialogs();

private:
    // Held for the whole run of the test object; the cases shown here do not use it directly.
    QuietPromo promo;
};

namespace {

// --- what the window shows ---------------------------------------------------

struct Shown
{
    // An empty misfit means the text is to be checked as a language text; a non-empty one is
    // already a size report, and that report is what fails.
    Shown(const QString &where, const QString &text, const QString &misfit = QString())
        : where(where), text(text), misfit(misfit)
    {
    }
    // The widget's class, "#" and its object name when it has one, then "." and the property, as
    // in "QPushButton#ctrl_Ok.text"; the cases filter on object names inside it.
    QString where;
    // The text as the widget holds it, with any mnemonic marks left in.
    QString text;
    QString misfit; // how the text does not fit its control, when it does not
};

// Gives just the class name, such as "QLabel", for a widget that has no object name.
QString nameOf(const QObject *o)
{
    const QString name = o->objectName();
    return QLatin1String(o->metaObject()->className()) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

// Whether the person can get to see the widget: it and its parents are not
// hidden, except pages that a stack (of a tab widget, of a property editor)
// hides until they are chosen.
bool reachable(const QWidget *w, const QWidget *root)
{
    // Walks up from the widget through its parents and stops at the root, so hidden windows
    // outside the root cannot make a widget count as unseen.
    for (const QWidget *at = w; at; at = at->parentWidget()) {
        // Popups (a date's calendar) are hidden until they are called.
        if (at->windowType() == Qt::Popup)
            break;
        // A hidden page whose parent is a QStackedWidget still counts, so the texts of tabs not
        // chosen yet are read; its own hidden children do not count.
        if (at->isHidden() && !qobject_cast<const QStackedWidget *>(at->parentWidget()))
            return false;
        // The root is tested for being hidden before the walk stops at it, so a hidden root makes
        // every widget under it unreachable.
        if (at == root)
            break;
    }
    // Reached when no widget on the way up is hidden, or when a popup ends the walk first.
    return true;
}

// Blank or space-only texts are dropped, so an empty label is never reported as "not a table
// text".
void add(QList<Shown> &out, const QObject *o, const char *what, const QString &text)
{
    if (!text.trimmed().isEmpty())
        out.append({nameOf(o) + QLatin1Char('.') + QLatin1String(what), text});
}

// Reads the column headers and then the cells of the view's model; a view without a model adds
// nothing.
void collectModel(QList<Shown> &out, const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // Only horizontal headers in their display role are read; row headers are not.
    for (int c = 0; c < model->columnCount(); ++c)
        add(out, view, "header", model->headerData(c, Qt::Horizontal).toString());
    // Held in a std::function so that the lambda can call itself for the children of a row.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        // At most 100 rows under each parent are read, which bounds the work for big tables; rows
        // after the hundredth are never checked.
        for (int r = 0; r < model->rowCount(parent) && r < 100; ++r)
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                // Both the display text and the tool tip of each cell are taken; empty ones vanish
                // in add.
                add(out, view, "item", index.data(Qt::DisplayRole).toString());
                add(out, view, "itemTip", index.data(Qt::ToolTipRole).toString());
                // Children are walked only from column 0, where tree models hang them, so each
                // child row is read once.
                if (c == 0)
                    walk(index);
            }
    };
    walk(QModelIndex());
}

// Every action of the widget other than separators gives its text, and gives its tool tip too when
// that tip says something else.
void collectActions(QList<Shown> &out, const QWidget *owner)
{
    for (const QAction *a : owner->actions())
        if (!a->isSeparator()) {
            add(out, owner, "action", a->text());
            // A tip equal to the text, or to the text without its "&", is not added again: with
            // text "&Save" and tip "Save" only "&Save" is kept.
            if (a->toolTip() != a->text() && a->toolTip() != QString(a->text()).remove(QLatin1Char('&')))
                add(out, owner, "actionTip", a->toolTip());
        }
}

// --- whether the texts fit -------------------------------------------------------

// Fonts on other machines are often wider than the test's: each text must
// fit its control with this much to spare.
constexpr double fitMargin = 1.1;

// The text a mnemonic-taking control paints: "&&" shows as "&", a single
// "&" marks the next letter.
QString paintedText(const QString &text)
{
    // Examples: "Tom && Jerry" becomes "Tom & Jerry", "R&D" becomes "RD", and a lone "&" at the
    // very end stays as it is.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The "&" is skipped and the letter after it is always kept, so "&&" leaves one "&" in the
        // output.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

// The width of the widest line of a text in a font.
int textWidth(const QFontMetrics &metrics, const QString &text)
{
    // Splits on line breaks only and returns the widest line; an empty text measures 0.
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The factor 1.1 becomes the whole number 11, so 100 px gives (1100 + 9) / 10 = 110 and 101 px
// gives (1111 + 9) / 10 = 112, which is 111.1 rounded up.
int withMargin(int width)
{
    // In whole pixels, rounded up, without floating-point surprises.
    return (width * int(fitMargin * 10 + 0.5) + 9) / 10;
}

// Adds an entry only when the room is smaller than the need; its text is the widget's text and its
// misfit note gives both widths.
void addMisfit(QList<Shown> &out, const QObject *o, const QString &text, int room, int needed)
{
    if (room < needed)
        out.append({nameOf(o) + QStringLiteral(".fit"), text,
                    QStringLiteral("needs %1 px with its margin, has %2").arg(needed).arg(room)});
}

// Labels and buttons: the program's style reckons the width that shows the
// text with its margin (text, spare tenth and the control's own chrome).
void fitTextControl(QList<Shown> &out, const QWidget *w, const QString &text)
{
    // roomForText gives the width the style reckons for the text; a result of zero or less adds
    // nothing for that widget.
    if (const int needed = MorloStyle::roomForText(w); needed > 0)
        addMisfit(out, w, text, w->width(), needed);
}

// Every item of the combo box is measured against the edit field, because any of them can become
// the chosen one that the field shows.
void fitCombo(QList<Shown> &out, const QComboBox *combo)
{
    // The option is filled as the combo box paints itself, so subControlRect returns the same edit
    // field that the text is drawn into.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const int room
        = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    // Blank items are skipped; the others need their width with margin, plus the icon when there
    // is one.
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        if (text.trimmed().isEmpty())
            continue;
        int needed = withMargin(textWidth(combo->fontMetrics(), text));
        // An item with an icon needs the icon's width and 4 more pixels between the icon and the
        // text.
        if (!combo->itemIcon(i).isNull())
            needed += combo->iconSize().width() + 4;
        addMisfit(out, combo, text, room, needed);
    }
}

void fitTabs(QList<Shown> &out, const QTabBar *bar)
{
    // The style's horizontal padding of a tab, added once to each tab's need.
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        // Measured without mnemonic marks, as the tab paints them: "&File" is measured as "File".
        const QString text = paintedText(bar->tabText(i));
        if (text.trimmed().isEmpty())
            continue;
        const QRect tab = bar->tabRect(i);
        int needed = withMargin(textWidth(bar->fontMetrics(), text)) + space;
        if (!bar->tabIcon(i).isNull())
            needed += bar->iconSize().width() + 4;
        // A tab pushed out of the bar's sight is as good as cut.
        const int room = std::min(tab.width(), bar->width() - tab.left());
        // The report gives the tab's own text, marks and all, so it can be found in the code and
        // the tables.
        addMisfit(out, bar, bar->tabText(i), room, needed);
    }
}

// Only read-only edits with text are measured; edits inside spin boxes and combo boxes are
// measured through those controls or not at all.
void fitLineEdit(QList<Shown> &out, const QLineEdit *edit)
{
    // Only what the program writes: what the person types scrolls as it grows.
    if (!edit->isReadOnly() || edit->text().trimmed().isEmpty()
        || qobject_cast<const QAbstractSpinBox *>(edit->parentWidget())
        || qobject_cast<const QComboBox *>(edit->parentWidget()))
        return;
    // The option is filled as the line edit paints itself, so SE_LineEditContents gives the same
    // inner rect it draws into.
    QStyleOptionFrame option;
    option.initFrom(edit);
    // With a frame, the style's default frame width is passed on so that the contents rect leaves
    // the frame out.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    // The line edit keeps two pixels on either side of its text.
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width()
                     - margins.left() - margins.right() - 4;
    addMisfit(out, edit, edit->text(), room, withMargin(textWidth(edit->fontMetrics(), edit->text())));
}

// How the texts of the root and its children fit their controls, for every
// control the person sees now (pages not chosen have no final geometry).
void collectFit(QList<Shown> &out, QWidget *root)
{
    // Dialogs fit themselves once the event loop runs.
    QCoreApplication::processEvents();
    // Layout requests still queued are handled now, so the widths read below are those the person
    // sees and not those from before layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The root is measured along with all its children.
    QList<QWidget *> widgets{root};
    widgets += root->findChildren<QWidget *>();
    for (QWidget *w : std::as_const(widgets)) {
        // Unlike reachable, this skips pages that are not chosen, since their sizes are not final
        // yet.
        if (w != root && !w->isVisibleTo(root))
            continue;
        // Skips widgets that belong to another top-level window, such as a popup's list; a widget
        // that is a window itself is kept.
        if (w->window() != root->window() && w->window() != w)
            continue; // popups are measured when they are up
        // Each kind has its own measure: style room for labels and buttons, the edit field for
        // combo boxes, the tab rects for tab bars, the contents rect for line edits.
        if (auto *label = qobject_cast<QLabel *>(w))
            fitTextControl(out, label, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            fitTextControl(out, button, button->text());
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            fitCombo(out, combo);
        else if (auto *bar = qobject_cast<QTabBar *>(w))
            fitTabs(out, bar);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            fitLineEdit(out, edit);
    }
}

// Every text the window root and its children show, and how each fits.
QList<Shown> collect(QWidget *root)
{
    // Texts are gathered first and size reports are appended last, after collectFit has let
    // layouts settle.
    QList<Shown> out;
    QList<QWidget *> widgets{root};
    widgets += root->findChildren<QWidget *>();
    for (QWidget *w : std::as_const(widgets)) {
        // Menus are read before the reachability test because they stay hidden until they pop up,
        // and continue keeps them out of the rest of the loop.
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            // Menus are hidden until they pop up.
            add(out, menu, "title", menu->title());
            collectActions(out, menu);
            continue;
        }
        if (!reachable(w, root))
            continue;
        // Only top-level widgets give their window title.
        if (w->isWindow())
            add(out, w, "windowTitle", w->windowTitle());
        // Tips and help texts are read for every reachable widget, whatever its kind.
        add(out, w, "toolTip", w->toolTip());
        add(out, w, "statusTip", w->statusTip());
        add(out, w, "whatsThis", w->whatsThis());
        if (auto *label = qobject_cast<QLabel *>(w))
            add(out, w, "text", label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(out, w, "text", button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            add(out, w, "title", group->title());
        else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            add(out, w, "text", edit->text());
            add(out, w, "placeholder", edit->placeholderText());
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            add(out, w, "specialValue", spin->specialValueText());
            if (auto *dspin = qobject_cast<QDoubleSpinBox *>(w)) {
                add(out, w, "prefix", dspin->prefix());
                add(out, w, "suffix", dspin->suffix());
            } else if (auto *ispin = qobject_cast<QSpinBox *>(w)) {
                add(out, w, "prefix", ispin->prefix());
                add(out, w, "suffix", ispin->suffix());
            }
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(out, w, "tab", tabs->tabText(i));
                add(out, w, "tabTip", tabs->tabToolTip(i));
            }
        } else if (auto *bar = qobject_cast<QTabBar *>(w); bar && !qobject_cast<QTabWidget *>(w->parentWidget())) {
            for (int i = 0; i < bar->count(); ++i)
                add(out, w, "tab", bar->tabText(i));
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            // A combo box's list is read through the combo box.
            if (!view->window()->inherits("QComboBoxPrivateContainer"))
                collectModel(out, view);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // Every item of a combo box is read, chosen or not.
            for (int i = 0; i < combo->count(); ++i)
                add(out, w, "item", combo->itemText(i));
        }
        if (!qobject_cast<QMenu *>(w))
            collectActions(out, w);
    }
    // Size reports come after all texts in the list, and they are checked by their misfit note and
    // not by the table.
    collectFit(out, root);
    return out;
}

// --- what the language tables allow ------------------------------------------

// The table's keys that are interface texts (the number and date words are
// read by the document generation only), with their group.
QStringList interfaceKeys()
{
    // The English table in the resources gives the keys; lines end in CR LF, and if the file
    // cannot be opened the list is empty, so no key is known.
    QFile file(QStringLiteral(":/lang/lang/English.lng"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A line of dashes alone divides the table into groups: the first such line starts group 2,
    // the second starts group 3.
    static const QRegularExpression rule(QStringLiteral("^-+$"));
    QStringList keys;
    int group = 1;
    // Splitting only on "\r\n" leaves any line with a lone "\n" inside a longer line.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (rule.match(line).hasMatch()) {
            ++group;
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('|'));
        // A line split into exactly two parts by "|" is a key and its value; lines with no "|" or
        // with more than one, and all of group 3, are skipped.
        if (parts.size() == 2 && group != 3)
            keys.append(parts.at(0));
    }
    return keys;
}

// Gives the locale code for the four languages the tests use; any other name, English among them,
// gives "en".
QString languageCode(const QString &language)
{
    if (language == QLatin1String("Russian"))
        return QStringLiteral("ru");
    if (language == QLatin1String("Ukrainian"))
        return QStringLiteral("uk");
    if (language == QLatin1String("German"))
        return QStringLiteral("de");
    return QStringLiteral("en");
}

// A value with placeholders matches any text filled into them.
QRegularExpression patternOf(const QString &value)
{
    // Only "%" and one digit is a placeholder; each becomes ".+" and the text around it is
    // escaped, so "Delete %1?" matches "Delete Smith?" and not "Delete ?".
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    QString pattern;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(value); it.hasNext();) {
        const auto m = it.next();
        pattern += QRegularExpression::escape(value.mid(from, m.capturedStart() - from)) + QStringLiteral(".+");
        from = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(value.mid(from));
    // Anchored on both ends so the whole text must match; with DotMatchesEverythingOption the
    // filled-in part may span several lines.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

// Holds everything a text may be in one language: each key's value as written, in lower case and
// with its mnemonic, the placeholder patterns, the locale's month and day names and the person's
// own data.
class TextCheck
{
public:
    // The person's data is copied into a set, so a look-up costs the same however many names there
    // are.
    TextCheck(const QString &language, const QStringList &userData) : userData(userData.begin(), userData.end())
    {
        // The table is loaded for the language under test; interfaceKeys reads the English file,
        // which gives the keys.
        table.load(language);
        const QStringList keys = interfaceKeys();
        englishKeys = QSet<QString>(keys.begin(), keys.end());
        for (const QString &key : keys) {
            const QString value = table.translate(key);
            values.insert(value);
            // A lower-case form of each value is allowed too, for controls that show a table text
            // in lower case.
            values.insert(value.toLower());
            // As a menu entry or button shows it, with its mnemonic mark.
            values.insert(table.withMnemonic(key));
            // Only values with a "%" give a pattern; the plain ones are matched exactly through
            // the set.
            if (value.contains(QLatin1Char('%')))
                patterns.append(patternOf(value));
        }
        // Calendars name months and days as the language's locale does.
        const QLocale locale(QLocale::codeToLanguage(languageCode(language)));
        // Both the in-context and the standalone forms of every month and day are allowed, in
        // long, short and narrow form.
        for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat, QLocale::NarrowFormat}) {
            for (int m = 1; m <= 12; ++m)
                values << locale.monthName(m, format) << locale.standaloneMonthName(m, format);
            for (int d = 1; d <= 7; ++d)
                values << locale.dayName(d, format) << locale.standaloneDayName(d, format);
        }
    }

    // Empty when the text is right; else what is wrong with it.
    QString problem(const QString &text) const
    {
        if (passes(text))
            return {};
        // Only a text that is itself an English key with a different translation is called still
        // English; anything else that fails gets the general reason.
        if (englishKeys.contains(text) && table.translate(text) != text)
            return QStringLiteral("still English, the table has \"%1\"").arg(table.translate(text));
        return QStringLiteral("not a table text");
    }

private:
    // A text passes whole, or joined from pieces that each pass.
    bool passes(const QString &text) const
    {
        // Example: "Town: Oslo" does not pass whole, but split at ": " gives "Town" and "Oslo",
        // both person's data, so it passes.
        if (fits(text))
            return true;
        static const QStringList joints{QStringLiteral("\n"), QStringLiteral("<br/>"), QStringLiteral(" - "),
                                        QStringLiteral(": "), QStringLiteral(", ")};
        for (const QString &joint : joints) {
            // SkipEmptyParts drops the empty pieces left by a joint at the start, at the end or
            // twice in a row.
            const QStringList pieces = text.split(joint, Qt::SkipEmptyParts);
            // More than one piece means the joint is really in the text; pieces are trimmed, and
            // the recursion ends because each piece is shorter than the text it came from.
            if (pieces.size() > 1
                && std::all_of(pieces.begin(), pieces.end(), [this](const QString &p) { return passes(p.trimmed()); }))
                return true;
        }
        return false;
    }

    // Says whether a text is allowed as it stands, without splitting it.
    bool fits(const QString &text) const
    {
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        // A text without any letter, such as "0.25" or "—", always passes, as does any exact value
        // or name of the person.
        if (!letter.match(text).hasMatch() || userData.contains(text) || values.contains(text))
            return true;
        // An English key whose translation differs fails before the patterns are tried, so a wide
        // pattern cannot let an untranslated text through.
        if (englishKeys.contains(text) && table.translate(text) != text)
            return false;
        for (const QRegularExpression &p : patterns)
            if (p.match(text).hasMatch())
                return true;
        return false;
    }

    // The language's table, used both for the allowed values and for the "still English" message.
    Translator table;
    // The interface keys of the English table; group 3 is not among them.
    QSet<QString> englishKeys;
    QSet<QString> values;
    // One anchored pattern for each value that holds a "%".
    QList<QRegularExpression> patterns;
    QSet<QString> userData;
};

// --- the person's structure ----------------------------------------------------

// Names and values as the person typed them: shown as they stand in every
// language. None of them is a key of the tables.
QStringList userData()
{
    // Besides the names of objects, fields, tabs, variants and rows, this holds "a;b" and "a/b"
    // typed into the name fields, and the editor titles made of the object name, " - " and the tab
    // name.
    return {"Vesk",    "Person", "Town",  "Surname", "Amount",   "Born",     "State", "Alpha", "Beta",
            "Gamma",   "Home",   "Remark", "Motto",  "Smith",    "Jones",    "Oslo",  "Bergen", "rate",
            "a;b", "a/b", "Person - Home", "Person - Remark"};
}

// "Person" (1) with a field of every kind on two tabs, and "Town" (2) that
// its link field points to; two persons and two towns.
void buildStructure(MainWindow *w)
{
    // The town object has one string field on its "Home" tab; the field is in the filter.
    omObject town(2, QStringLiteral("Town"), 2);
    town.detailTabs.insert(0, QStringLiteral("Home"));
    auto *townName = static_cast<omStringField *>(createField(ftString, 1, QStringLiteral("Surname"), true, 0));
    townName->inFilter = true;
    town.fields << omFieldPtr(townName);

    // The person object shows the import and export buttons that the import dialog and the import
    // message boxes are reached through.
    omObject person(1, QStringLiteral("Person"), 7);
    person.importExportButtons = true;
    person.detailTabs.insert(0, QStringLiteral("Home"));
    person.detailTabs.insert(1, QStringLiteral("Remark"));
    auto *name = static_cast<omStringField *>(createField(ftString, 1, QStringLiteral("Surname"), true, 0));
    name->inFilter = true;
    person.fields << omFieldPtr(name);
    auto *amount = static_cast<omNumberField *>(createField(ftNumber, 2, QStringLiteral("Amount"), true, 0));
    amount->decimals = 2;
    person.fields << omFieldPtr(amount);
    auto *born = static_cast<omDateField *>(createField(ftDate, 3, QStringLiteral("Born"), true, 0));
    born->inFilter = true;
    born->filterInitial = 0;
    person.fields << omFieldPtr(born);
    // The switch field's three variants are shown as typed and are among the person's data.
    auto *state = static_cast<omRadioField *>(createField(ftSwitch, 4, QStringLiteral("State"), true, 1));
    state->variants = QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    state->inFilter = true;
    person.fields << omFieldPtr(state);
    // The link field takes its values from object 2, the towns.
    auto *link = static_cast<omObjLinkField *>(createField(ftObject, 5, QStringLiteral("Town"), true, 1));
    link->sourceObjectId = 2;
    link->inFilter = true;
    person.fields << omFieldPtr(link);
    person.fields << omFieldPtr(createField(ftLabel, 6, QStringLiteral("Motto"), false, 1));

    // Saving the two objects makes the tables t2 and t1 that the inserts below fill; each value
    // sits in the column with its field's number.
    w->structurePage()->saveObj(town);
    w->structurePage()->saveObj(person);
    QSqlQuery q(*w->database());
    q.exec(QStringLiteral("INSERT INTO t2 (f0, f1) VALUES (1, 'Oslo'), (2, 'Bergen')"));
    // The birth date is stored as a Julian day number; Jones has no birth date, so the empty-date
    // text is shown as well.
    q.exec(QStringLiteral("INSERT INTO t1 (f0, f1, f2, f3, f4, f5) VALUES (1, 'Smith', 0.25, %1, 1, 2), "
                          "(2, 'Jones', 3, NULL, 0, 1)")
               .arg(QDate(2012, 3, 14).toJulianDay()));
    // The constant "rate" gives the constants page and its deletion box a row.
    w->constants()->insert(QStringLiteral("rate"), QStringLiteral("0.25"));
}

// Writes the language into the settings file; it must come before startWindow, which reads the
// language when it starts, as the compare in windowTexts checks.
void writeLanguage(const QString &language)
{
    QSettings ini(Settings::fileName(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Design/Language"), language);
}

// Finds an action by its object name; gives null when there is no such action.
QAction *action(MainWindow *w, const char *name)
{
    return w->findChild<QAction *>(QLatin1String(name));
}

// Clicks the object's toolbar button, named "tool_" and the id, the way the person opens the
// object, then returns its browse form.
formSdi *visit(MainWindow *w, int objectId)
{
    w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(objectId))->click();
    return w->browseForm(objectId);
}

// Gives the first item whose text is exactly the given text, or null when there is none.
QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}

// Runs open, which runs a modal dialog, and collects what look finds in
// that dialog; the dialog is then closed unsaved. A dialog that does not
// open shows up as a wrong text.
QList<Shown> collectOpened(const std::function<void()> &open, const std::function<QList<Shown>(QWidget *)> &look)
{
    // Starts with a wrong entry, so a dialog that never opens fails the check as "no dialog
    // opened"; the hook replaces it.
    QList<Shown> out{{QStringLiteral("dialog"), QStringLiteral("no dialog opened")}};
    // The hook runs inside the next modal window; the look function may close that window itself,
    // so it is rejected only while it is still the active modal widget.
    onNextModal([&](QWidget *d) {
        out = look(d);
        if (QApplication::activeModalWidget() == d)
            static_cast<QDialog *>(d)->reject();
    });
    // By the time open returns, the dialog has ended, and what look found is in out.
    open();
    return out;
}

// Opens the dialog by clicking the button, as the person would.
QList<Shown> collectModal(QAbstractButton *opener, const std::function<QList<Shown>(QWidget *)> &look)
{
    return collectOpened([opener] { opener->click(); }, look);
}

// Opens the dialog through the window's action of that object name.
QList<Shown> collectAction(MainWindow *w, const char *name, const std::function<QList<Shown>(QWidget *)> &look)
{
    return collectOpened([w, name] { action(w, name)->trigger(); }, look);
}

// The object dialog, with each field chosen in turn so that every kind's
// property page is seen.
QList<Shown> objectDialogTexts(QWidget *d)
{
    // The dialog is read once as it opens, then once more for each field, since choosing a field
    // shows its kind's property page.
    QList<Shown> out = collect(d);
    auto *fields = d->findChild<QListWidget *>(QStringLiteral("listFields"));
    for (int i = 0; i < fields->count(); ++i) {
        fields->setCurrentRow(i);
        out += collect(d);
    }
    return out;
}

void saveShot(QWidget *w, const QString &name)
{
    // Screen shots are saved only when VESK_SHOTS_DIR is set, as "<name>.png" in that folder;
    // otherwise nothing is written.
    const QString dir = qEnvironmentVariable("VESK_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Saves the shot before collecting, so the picture shows the window before any layout that
// collecting triggers.
QList<Shown> shotAndCollect(QWidget *w, const QString &shot)
{
    saveShot(w, shot);
    return collect(w);
}

} // namespace

// Set once for the whole run, so that every size check uses the program's own style and metrics.
void tst_screenTexts::initTestCase()
{
    // Measured in the program's own style, as the person sees the windows.
    QApplication::setStyle(new MorloStyle);
}

void tst_screenTexts::init()
{
    // Each case runs in a new "case" folder, so the settings, database and files of one case do
    // not reach the next.
    windowFixture::enterFreshFolder(QStringLiteral("case"));
    // Clears the message boxes recorded so far, so a case sees only its own.
    TestEnv::clearBoxes();
    QVERIFY(QuietPromo::freshCache());
}

void tst_screenTexts::cleanup()
{
    // Removes the file-dialog handler a case may have set; those handlers capture local variables
    // of the case that has just ended.
    FileDialogSeam::setHandler(nullptr);
    windowFixture::leaveFolder();
}

// --- the windows -----------------------------------------------------------------

void tst_screenTexts::windowTexts_data()
{
    // Four languages times fourteen windows give 56 rows, named like "German record editor".
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("window");
    const char *windows[] = {"main window",   "structure page", "constants page", "browse form",
                             "record editor", "object dialog",  "name dialog",    "constant dialog",
                             "import dialog", "options dialog", "about page",     "progress overlay",
                             "new-template dialog", "HTML viewer"};
    for (const char *language : {"English", "Russian", "Ukrainian", "German"})
        for (const char *window : windows)
            QTest::addRow("%s %s", language, window) << QString::fromLatin1(language) << QString::fromLatin1(window);
}

void tst_screenTexts::windowTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, window);
    // The language is written before the window starts, and the compare below shows that the
    // window took it.
    writeLanguage(language);
    auto w = windowFixture::startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->translator()->language, language);
    buildStructure(w.get());
    // The shot's name is the language and the window with dashes for spaces, as
    // "Russian-record-editor".
    const QString shot = language + QLatin1Char('-') + QString(window).replace(QLatin1Char(' '), QLatin1Char('-'));

    QList<Shown> shown;
    if (window == QLatin1String("main window")) {
        shown = shotAndCollect(w.get(), shot);
    } else if (window == QLatin1String("structure page")) {
        // Triggering actionStruct shows the structure page in the main window.
        action(w.get(), "actionStruct")->trigger();
        sdiObjects *page = w->structurePage();
        auto *objects = page->findChild<QListWidget *>(QStringLiteral("listObj"));
        auto *fields = page->findChild<QListWidget *>(QStringLiteral("listFields"));
        objects->setCurrentItem(itemOf(objects, QStringLiteral("Person")));
        // Each kind's properties are listed in the tree beside the fields.
        for (int i = 0; i < fields->count(); ++i) {
            fields->setCurrentRow(i);
            shown += collect(w.get());
        }
        saveShot(w.get(), shot);
    } else if (window == QLatin1String("constants page")) {
        action(w.get(), "actionConst")->trigger();
        shown = shotAndCollect(w.get(), shot);
    } else if (window == QLatin1String("browse form")) {
        formSdi *form = visit(w.get(), 1);
        QVERIFY(form);
        // Each detail tab is chosen in turn, since collectFit measures only the chosen page.
        auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("tabs_Detail"));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            shown += collect(w.get());
        }
        // The first tab is chosen again so that the shot shows the form as it opens.
        tabs->setCurrentIndex(0);
        saveShot(w.get(), shot);
    } else if (window == QLatin1String("record editor")) {
        formSdi *form = visit(w.get(), 1);
        QVERIFY(form);
        // The editor of each detail tab, for a new record and for a stored one.
        shown += collectModal(form->findChild<QToolButton *>(QStringLiteral("btn_Create")), [&](QWidget *d) {
            saveShot(d, shot);
            return collect(d);
        });
        auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("tabs_Detail"));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // The first tab's edit button is "btn_Edit", the later ones "btn_Edit2", "btn_Edit3"
            // and so on.
            const QString edit = i == 0 ? QStringLiteral("btn_Edit") : QStringLiteral("btn_Edit%1").arg(i + 1);
            shown += collectModal(form->findChild<QToolButton *>(edit), collect);
        }
        // Proves that the second tab's own editor opened: its text "Person - Remark" must be among
        // the texts seen.
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const Shown &s) { return s.text == "Person - Remark"; }));
    } else if (window == QLatin1String("object dialog")) {
        action(w.get(), "actionStruct")->trigger();
        auto *objects = w->structurePage()->findChild<QListWidget *>(QStringLiteral("listObj"));
        objects->setCurrentItem(itemOf(objects, QStringLiteral("Person")));
        auto *page = w->structurePage();
        shown += collectModal(page->findChild<QToolButton *>(QStringLiteral("btn_Edit")), [&](QWidget *d) {
            // Every property tab of the object dialog is chosen in turn and read with each field
            // chosen.
            auto *tabs = d->findChild<QTabWidget *>(QStringLiteral("tabs_PropTabs"));
            QList<Shown> out;
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                out += objectDialogTexts(d);
            }
            tabs->setCurrentIndex(0);
            auto *fields = d->findChild<QListWidget *>(QStringLiteral("listFields"));
            // The next-to-last field is chosen for the shot.
            fields->setCurrentRow(fields->count() - 2);
            saveShot(d, shot);
            // The kind names are shown whole, however long they are.
            auto *tools = d->findChild<QListWidget *>(QStringLiteral("listToolbox"));
            // If the widest kind name is wider than the list's viewport, the list shows it cut,
            // and that is reported.
            if (tools->sizeHintForColumn(0) > tools->viewport()->width())
                out << Shown{QStringLiteral("listToolbox"), QStringLiteral("cut off")};
            return out;
        });
        // A new object: its default tab and its first field's name.
        shown += collectModal(page->findChild<QToolButton *>(QStringLiteral("btn_Create")), [](QWidget *d) {
            auto *tools = d->findChild<QListWidget *>(QStringLiteral("listToolbox"));
            tools->setCurrentRow(0);
            // The double-click is emitted directly, as if the person double-clicked the first
            // kind, so the new object gets a field whose name and page are read.
            emit tools->itemDoubleClicked(tools->item(0));
            return objectDialogTexts(d);
        });
    } else if (window == QLatin1String("name dialog")) {
        action(w.get(), "actionStruct")->trigger();
        auto *page = w->structurePage();
        shown += collectModal(page->findChild<QToolButton *>(QStringLiteral("btn_Create")), [&](QWidget *d) {
            auto *tabs = d->findChild<QTabWidget *>(QStringLiteral("tabs_PropTabs"));
            // The second property tab holds the button that opens the name dialog, so that dialog
            // is opened inside the object dialog and is closed before it.
            tabs->setCurrentIndex(1);
            return collectModal(d->findChild<QToolButton *>(QStringLiteral("btn_DetCreate")), [&](QWidget *n) {
                saveShot(n, shot);
                auto *edit = n->findChild<QLineEdit *>(QStringLiteral("editName"));
                // A refused name tells why in its tool tip.
                edit->setText(QStringLiteral("a;b"));
                emit edit->textEdited(edit->text());
                return collect(n);
            });
        });
    } else if (window == QLatin1String("constant dialog")) {
        action(w.get(), "actionConst")->trigger();
        // The constants page is found by its object name; without it the case fails here.
        QWidget *page = w->findChild<QWidget *>(QStringLiteral("sdiConstants"));
        QVERIFY(page);
        shown += collectModal(page->findChild<QToolButton *>(QStringLiteral("btn_Create")), [&](QWidget *d) {
            saveShot(d, shot);
            return collect(d);
        });
    } else if (window == QLatin1String("import dialog")) {
        // A small CSV file is written in the case folder; the file-dialog handler answers with its
        // path and keeps the caption asked with.
        QFile csv(QStringLiteral("in.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("Surname;Amount\nSmith;4\n");
        csv.close();
        const QString path = QDir().absoluteFilePath(csv.fileName());
        QString caption;
        FileDialogSeam::setHandler([&](const FileDialogSeam::Request &r) {
            caption = r.caption;
            return path;
        });
        formSdi *form = visit(w.get(), 1);
        form->findChild<QToolButton *>(QStringLiteral("btn_Import"))->click();
        // The import dialog is looked for among the form's children after the click, and closed
        // with reject at the end.
        auto *dialog = form->findChild<modalImport *>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The file dialog's caption is a program text too and is checked like the others.
        shown += {{QStringLiteral("file dialog caption"), caption}};
        for (const Shown &s : shotAndCollect(dialog, shot))
            if (!s.misfit.isEmpty() || !s.where.contains(QLatin1String("boxEncoding"))) // names of encodings
                shown << s;
        dialog->reject();
    } else if (window == QLatin1String("options dialog")) {
        shown = collectAction(w.get(), "actionSettings", [&](QWidget *d) {
            // Choosing another language tells that a restart applies it.
            auto *box = d->findChild<QComboBox *>(QStringLiteral("boxLanguage"));
            // Chooses the first entry, or the second when the first is chosen already, so the
            // language really changes.
            box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
            saveShot(d, shot);
            QList<Shown> out;
            for (const Shown &s : collect(d))
                // The language names are the values stored; encodings and
                // fonts are names of their own.
                if (!s.misfit.isEmpty()
                    || (!s.where.contains(QLatin1String("boxLanguage")) && !s.where.contains(QLatin1String("boxExportEncoding"))
                        && !s.where.contains(QLatin1String("boxFontName"))))
                    out << s;
            return out;
        });
    } else if (window == QLatin1String("about page")) {
        // The about page is read with some labels left out or split, as below.
        shown = collectAction(w.get(), "actionAbout", [&](QWidget *d) {
            saveShot(d, shot);
            QList<Shown> out;
            for (const Shown &s : collect(d)) {
                // Size reports are kept whatever label they belong to.
                if (!s.misfit.isEmpty()) {
                    out << s;
                    continue;
                }
                // The site's address, and the maker's notice, which is a name.
                if (s.where.contains(QLatin1String("gui_labelSite")) || s.where.contains(QLatin1String("Copyright")))
                    continue;
                if (s.where.contains(QLatin1String("gui_labelVersion"))) {
                    // "Vesk <version> from <long date>": only the words are ours.
                    static const QRegularExpression version(QStringLiteral("^Vesk \\S+ (\\S+) (.*)$"));
                    // captured(1) is the single word after the version, captured(2) is the rest,
                    // the long date; with no match both are empty.
                    const auto m = version.match(s.text);
                    out << Shown{s.where, m.captured(1)} << Shown{s.where, m.captured(2)};
                    // The long date names its month in the genitive.
                    const Translator *t = w->translator();
                    // A month key is the C locale's English month name with "G" after it, as
                    // "March" gives "MarchG"; one month found in the date is enough.
                    bool month = false;
                    for (int i = 1; i <= 12; ++i)
                        month = month
                                || m.captured(2).contains(t->translate(QLocale::c().monthName(i) + QLatin1Char('G')));
                    // The note added when no month is found fails the check in its turn as "not a
                    // table text".
                    if (!month)
                        out << Shown{s.where, QStringLiteral("no month in ") + m.captured(2)};
                    continue;
                }
                out << s;
            }
            return out;
        });
    } else if (window == QLatin1String("progress overlay")) {
        // The overlay is built on the stack with the main window as its parent, shown, shot and
        // read while it lives.
        percentProgress progress(w.get(), w->translator());
        progress.show();
        shown = shotAndCollect(&progress, shot);
    } else if (window == QLatin1String("new-template dialog")) {
        action(w.get(), "actionStruct")->trigger();
        auto *objects = w->structurePage()->findChild<QListWidget *>(QStringLiteral("listObj"));
        objects->setCurrentItem(itemOf(objects, QStringLiteral("Person")));
        // Every kind on offer.
        w->setOfficeVersions(16, 16);
        // The template type names in boxTemplateType are dropped, unless the entry is a size
        // report.
        shown = collectModal(w->structurePage()->findChild<QToolButton *>(QStringLiteral("btn_Template")),
                             [&](QWidget *d) {
                                 saveShot(d, shot);
                                 // A refused name tells why in its tool tip.
                                 auto *edit = d->findChild<QLineEdit *>(QStringLiteral("editName"));
                                 edit->setText(QStringLiteral("a/b"));
                                 emit edit->textEdited(edit->text());
                                 QList<Shown> out;
                                 for (const Shown &s : collect(d))
                                     // The kinds are product names, the same in every language.
                                     if (!s.misfit.isEmpty() || !s.where.contains(QLatin1String("boxTemplateType")))
                                         out << s;
                                 return out;
                             });
    } else if (window == QLatin1String("HTML viewer")) {
        QFile page(QStringLiteral("page.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><p>Smith</p></body></html>");
        page.close();
        // The title is the template's name, the person's own.
        auto *viewer = new formHtmlView(nullptr, w.get(), QStringLiteral("Person"), QDir().absoluteFilePath(page.fileName()));
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        shown = shotAndCollect(viewer, shot);
        // The save dialog it asks with, cancelled.
        FileDialogSeam::setHandler([&](const FileDialogSeam::Request &r) {
            shown << Shown{QStringLiteral("file dialog caption"), r.caption}
                  << Shown{QStringLiteral("file dialog filter"), r.filter};
            return QString();
        });
        viewer->findChild<QToolButton *>(QStringLiteral("btn_Save"))->click();
        viewer->close();
    }
    // A window that gives no text at all fails, as the check would otherwise pass on nothing.
    QVERIFY2(!shown.isEmpty(), "nothing seen");

    // Made after the window is read, for the language under test and the person's data.
    const TextCheck check(language, userData());
    QStringList wrong;
    // A size report fails by its misfit note; any other entry fails when the table check finds a
    // problem.
    for (const Shown &s : std::as_const(shown))
        if (const QString p = s.misfit.isEmpty() ? check.problem(s.text) : s.misfit; !p.isEmpty())
            wrong << s.where + QStringLiteral(": \"") + s.text + QStringLiteral("\" ") + p;
    // Reading a window more than once, for each tab or field, repeats the same failures; they are
    // listed once.
    wrong.removeDuplicates();
    // Every failure is put on its own line in the message.
    QVERIFY2(wrong.isEmpty(), qPrintable(QLatin1Char('\n') + wrong.join(QLatin1Char('\n'))));
}

// --- the message boxes -----------------------------------------------------------

void tst_screenTexts::messageBoxes_data()
{
    // Three languages times eight boxes give 24 rows; English is not among them.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title"); // the English key of the first box's title
    const char *boxes[][2] = {{"record deletion", "Record deletion"},   {"records deletion", "Records deletion"},
                              {"object deletion", "Object deletion"},   {"constant deletion", "Constant deletion"},
                              {"tab deletion", "Tab deletion"},         {"empty field name", "Empty fields"},
                              {"missing import file", "Error"},         {"unreadable import", "Error"}};
    for (const char *language : {"Russian", "Ukrainian", "German"})
        for (const auto &box : boxes)
            QTest::addRow("%s %s", language, box[0]) << QString::fromLatin1(language) << QString::fromLatin1(box[0])
                                                    << QString::fromLatin1(box[1]);
}

void tst_screenTexts::messageBoxes()
{
    QFETCH(QString, language);
    QFETCH(QString, box);
    QFETCH(QString, title);
    // The language is written before the window starts, as the window reads it only at start.
    writeLanguage(language);
    auto w = windowFixture::startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    buildStructure(w.get());
    // Boxes shown while starting and building are cleared, so the first box kept is the one the
    // case opens.
    TestEnv::clearBoxes();

    // Questions are answered No: nothing is lost.
    TestEnv::answerNext(1);
    if (box == QLatin1String("record deletion")) {
        visit(w.get(), 1)->findChild<QToolButton *>(QStringLiteral("btn_Delete"))->click();
    } else if (box == QLatin1String("records deletion")) {
        // The "Delete all" entry is found by its text in the language under test, its mnemonic
        // included.
        for (QAction *a : visit(w.get(), 1)->findChild<QMenu *>()->actions())
            if (a->text() == w->translator()->withMnemonic(QStringLiteral("Delete all")))
                a->trigger();
    } else if (box == QLatin1String("object deletion")) {
        action(w.get(), "actionStruct")->trigger();
        auto *objects = w->structurePage()->findChild<QListWidget *>(QStringLiteral("listObj"));
        objects->setCurrentItem(itemOf(objects, QStringLiteral("Person")));
        w->structurePage()->findChild<QToolButton *>(QStringLiteral("btn_Del"))->click();
    } else if (box == QLatin1String("constant deletion")) {
        action(w.get(), "actionConst")->trigger();
        QWidget *page = w->findChild<QWidget *>(QStringLiteral("sdiConstants"));
        // The first row of the constants table, the "rate" constant, is chosen before deleting.
        page->findChild<QTableWidget *>()->setCurrentCell(0, 0);
        page->findChild<QToolButton *>(QStringLiteral("btn_Del"))->click();
    } else if (box == QLatin1String("tab deletion") || box == QLatin1String("empty field name")) {
        action(w.get(), "actionStruct")->trigger();
        auto *objects = w->structurePage()->findChild<QListWidget *>(QStringLiteral("listObj"));
        objects->setCurrentItem(itemOf(objects, QStringLiteral("Person")));
        collectModal(w->structurePage()->findChild<QToolButton *>(QStringLiteral("btn_Edit")), [&](QWidget *d) {
            if (box == QLatin1String("tab deletion")) {
                // Row 1 is the second detail tab, "Remark", so its deletion is asked about.
                d->findChild<QTableWidget *>(QStringLiteral("tbl_DetailTabs"))->setCurrentCell(1, 0);
                d->findChild<QToolButton *>(QStringLiteral("btn_DetDel"))->click();
            } else {
                d->findChild<QListWidget *>(QStringLiteral("listFields"))->setCurrentRow(1);
                for (QLineEdit *edit : d->findChildren<QLineEdit *>())
                    if (edit->isVisible() && edit->text() == QLatin1String("Amount")) {
                        edit->clear();
                        emit edit->textEdited(QString());
                    }
                d->findChild<QPushButton *>(QStringLiteral("ctrl_Save"))->click();
            }
            // The look function gives no texts; the boxes are read from TestEnv afterwards.
            return QList<Shown>();
        });
    } else if (box == QLatin1String("missing import file") || box == QLatin1String("unreadable import")) {
        QFile csv(QStringLiteral("in.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("Surname;Amount\nBr|own;4\n");
        csv.close();
        // A folder of that name exists but cannot be read as a file.
        QVERIFY(QDir().mkdir(QStringLiteral("folder.csv")));
        // The "missing import file" case hands over the folder's path, the "unreadable import"
        // case the written CSV file's path.
        const QString path = QDir().absoluteFilePath(box == QLatin1String("unreadable import") ? csv.fileName()
                                                                                             : QStringLiteral("folder.csv"));
        FileDialogSeam::setHandler([&](const FileDialogSeam::Request &) { return path; });
        formSdi *form = visit(w.get(), 1);
        form->findChild<QToolButton *>(QStringLiteral("btn_Import"))->click();
        // The import dialog may not open when the file fails first; only when it opens is its OK
        // button clicked.
        if (auto *dialog = form->findChild<modalImport *>())
            dialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok"))->click();
    }
    // The case fails when no box came up at all.
    QVERIFY2(!TestEnv::boxes().isEmpty(), "no box shown");
    // The first box's title must be the translation of the row's English title key.
    QCOMPARE(TestEnv::boxes().first().title, w->translator()->translate(title));

    QStringList data = userData();
    // Boxes may show the object and tab names in bold markup, so those forms count as the person's
    // data too.
    data << QStringLiteral("<b>Person</b>") << QStringLiteral("<b>Remark</b>");
    const TextCheck check(language, data);
    QStringList wrong;
    for (const MessageSeam::Box &b : TestEnv::boxes()) {
        // A file's path follows the message.
        const QString text = QString(b.text).remove(QDir().absoluteFilePath(QStringLiteral("folder.csv"))).trimmed();
        // The title, the text and each button of every box are checked the same way.
        QList<Shown> shown{{QStringLiteral("title"), b.title}, {QStringLiteral("text"), text}};
        for (const QString &button : b.buttons)
            shown << Shown{QStringLiteral("button"), button};
        for (const Shown &s : std::as_const(shown))
            if (const QString p = check.problem(s.text); !p.isEmpty())
                wrong << s.where + QStringLiteral(": \"") + s.text + QStringLiteral("\" ") + p;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QLatin1Char('\n') + wrong.join(QLatin1Char('\n'))));
}

// --- names as typed --------------------------------------------------------------

// "&" in a person's names is no keyboard mark: buttons, tabs and variants
// show the names exactly, and what they open is still found by the real name.
void tst_screenTexts::namesAsTyped()
{
    // Runs without writing a language: the names below must show as typed whatever the language
    // is.
    auto w = windowFixture::startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The names hold a single "&", a doubled "&&" and markup, none of which may act as a mnemonic
    // or as formatting.
    omObject object(1, QStringLiteral("R&D"), 4);
    object.detailTabs.insert(0, QStringLiteral("Контакты & more"));
    object.detailTabs.insert(1, QStringLiteral("Tom && Jerry"));
    object.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("A & B"), true, 0));
    auto *kind = static_cast<omRadioField *>(createField(ftSwitch, 2, QStringLiteral("<b>Kind</b>"), true, 1));
    kind->variants = QStringList{QStringLiteral("Tom && Jerry"), QStringLiteral("R&D")};
    kind->inFilter = true;
    object.fields << omFieldPtr(kind);
    w->structurePage()->saveObj(object);
    QSqlQuery(*w->database()).exec(QStringLiteral("INSERT INTO t1 (f0, f1, f2) VALUES (1, 'x', 1)"));
    // An empty file "Q&A.html" in a folder named "R&D", like the object, makes the form show a
    // template button for it, as the checks below expect.
    QVERIFY(QDir().mkdir(QStringLiteral("R&D")));
    QFile page(QStringLiteral("R&D/Q&A.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();

    auto *tool = w->findChild<QToolButton *>(QStringLiteral("tool_1"));
    QVERIFY(tool);
    // The tool button's painted text must be the name as typed, so a "&" in it must not become a
    // mnemonic.
    QCOMPARE(paintedText(tool->text()), QStringLiteral("R&D"));
    formSdi *form = visit(w.get(), 1);
    QVERIFY(form);
    QCOMPARE(paintedText(form->findChild<QTabWidget *>(QStringLiteral("tab_List"))->tabText(0)), QStringLiteral("R&D"));
    auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("tabs_Detail"));
    QCOMPARE(tabs->count(), 2);
    // Both tab names must paint as typed: the single "&" and the doubled "&&" both stay.
    QCOMPARE(paintedText(tabs->tabText(0)), QStringLiteral("Контакты & more"));
    QCOMPARE(paintedText(tabs->tabText(1)), QStringLiteral("Tom && Jerry"));
    QStringList labels;
    // Only plain-text labels are gathered, so "<b>Kind</b>" must show its markup as letters and
    // not as bold.
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->textFormat() == Qt::PlainText)
            labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("A & B")) && labels.contains(QStringLiteral("<b>Kind</b>")),
             qPrintable(labels.join(QLatin1Char(','))));
    QStringList filterVariants;
    for (QRadioButton *b : form->filterArea->findChildren<QRadioButton *>())
        filterVariants << paintedText(b->text());
    // The first radio button of the filter is not one of the variants; the rest must be exactly
    // the variants, in their order.
    QCOMPARE(filterVariants.mid(1), kind->variants);

    // The template's button shows its name and hands on its file.
    QToolButton *templateButton = nullptr;
    // findChildren with a name matches the whole object name "tool_", and the loop keeps the last
    // such button.
    for (QToolButton *b : form->findChildren<QToolButton *>(QStringLiteral("tool_")))
        templateButton = b;
    QVERIFY(templateButton);
    QCOMPARE(paintedText(templateButton->text()), QStringLiteral("Q&A"));
    // Every receiver is disconnected first, so the click exports nothing; the spy only records the
    // path handed on.
    QObject::disconnect(form->detail, &areaDetail::ExportToHWE, nullptr, nullptr);
    QSignalSpy exported(form->detail, &areaDetail::ExportToHWE);
    templateButton->click();
    QCOMPARE(exported.count(), 1);
    // The path handed on ends in the file's real name, "Q&A.html", not in the painted text.
    QCOMPARE(QFileInfo(exported.first().first().toString()).fileName(), QStringLiteral("Q&A.html"));

    // The second tab's editor is that tab's, its variants shown as typed.
    tabs->setCurrentIndex(1);
    QString title;
    QStringList variants;
    collectModal(form->findChild<QToolButton *>(QStringLiteral("btn_Edit2")), [&](QWidget *d) {
        title = d->windowTitle();
        for (QRadioButton *b : d->findChildren<QRadioButton *>())
            variants << paintedText(b->text());
        saveShot(d, QStringLiteral("names-as-typed-editor"));
        return QList<Shown>();
    });
    // The editor title is the object name, " - " and the tab name, with the ampersands as typed.
    QCOMPARE(title, QStringLiteral("R&D - Tom && Jerry"));
    QCOMPARE(variants, kind->variants);
    saveShot(w.get(), QStringLiteral("names-as-typed"));
}

// --- more object buttons than the window is high ------------------------------------

void tst_screenTexts::manyObjectButtons()
{
    auto w = windowFixture::startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Thirty objects, each with a "Home" tab and one string field, give more toolbar buttons than
    // the window is high.
    for (int id = 1; id <= 30; ++id) {
        omObject object(id, QStringLiteral("Object number %1").arg(id), 2);
        object.detailTabs.insert(0, QStringLiteral("Home"));
        object.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Surname"), true, 0));
        w->structurePage()->saveObj(object);
    }
    QCoreApplication::processEvents();
    auto *last = w->findChild<QToolButton *>(QStringLiteral("tool_30"));
    QVERIFY(last);
    auto *area = w->findChild<QScrollArea *>(QStringLiteral("scrollToolbar"));
    QVERIFY(area);
    // QTRY_VERIFY2 keeps checking while events run, until the bar shows or the wait ends; the
    // message gives the heights that were seen.
    QTRY_VERIFY2(area->verticalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("window %1, area %2, panel %3")
                            .arg(w->height())
                            .arg(area->height())
                            .arg(area->widget()->height())));
    // The last button can be scrolled to and clicked; no button is squeezed by the bar.
    area->ensureWidgetVisible(last);
    // The last button's rect in the viewport's coordinates must lie wholly inside the viewport
    // after scrolling.
    const QRect seen(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    QVERIFY(area->viewport()->rect().contains(seen));
    for (QToolButton *b : area->findChildren<QToolButton *>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    saveShot(w.get(), QStringLiteral("many-object-buttons"));
    // A real mouse click on the last button must open and show object 30's browse form.
    QTest::mouseClick(last, Qt::LeftButton);
    QVERIFY(w->browseForm(30));
    QVERIFY(w->browseForm(30)->isVisible());
}

// --- a link to an object without fields --------------------------------------------

// A link column whose object has no field shows empty cells; every other cell
// of the row shows, the rows can be chosen and the export writes them.
void tst_screenTexts::brokenLinkColumn()
{
    auto w = windowFixture::startWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Object 2 has a tab but no field, and the person's link field "Ref" points at it.
    omObject empty(2, QStringLiteral("Empty"), 1);
    empty.detailTabs.insert(0, QStringLiteral("Home"));
    omObject person(1, QStringLiteral("Person"), 4);
    person.importExportButtons = true;
    person.detailTabs.insert(0, QStringLiteral("Home"));
    person.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Surname"), true, 0));
    auto *link = static_cast<omObjLinkField *>(createField(ftObject, 2, QStringLiteral("Ref"), true, 0));
    link->sourceObjectId = 2;
    person.fields << omFieldPtr(link);
    person.fields << omFieldPtr(createField(ftString, 3, QStringLiteral("Town"), true, 0));
    w->structurePage()->saveObj(empty);
    w->structurePage()->saveObj(person);
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t2 (f0) VALUES (1)")));
    // Smith's link holds 1, a row that exists in t2, and Jones's link is NULL; both must still
    // show an empty link cell.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO t1 (f0, f1, f2, f3) VALUES (1, 'Smith', 1, 'Oslo'), (2, 'Jones', NULL, 'Bergen')")));

    formSdi *form = visit(w.get(), 1);
    QVERIFY(form);
    QTableView *table = form->list->table();
    const QAbstractItemModel *model = table->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    // Rows are read as cells joined by "|": Jones comes before Smith, and the middle, link column
    // is empty in both.
    QCOMPARE(rows, (QStringList{"Jones||Bergen", "Smith||Oslo"}));
    // A row is chosen as soon as the form opens.
    QVERIFY(table->selectionModel()->hasSelection());
    // Row 1 is Smith, whose record id is 1, so selectId must become 1.
    table->selectRow(1);
    QCOMPARE(form->selectId, 1);
    saveShot(w.get(), QStringLiteral("broken-link-column"));

    const QString path = QDir().absoluteFilePath(QStringLiteral("out.csv"));
    // The export's save dialog is answered with "out.csv" in the case folder.
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &) { return path; });
    form->findChild<QToolButton *>(QStringLiteral("btn_Export"))->click();
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The export writes a header line, then each row with ";" between cells and an empty cell for
    // the link column.
    QCOMPARE(QString::fromUtf8(csv.readAll()), QStringLiteral("Surname;Ref;Town\nJones;;Bergen\nSmith;;Oslo\n"));
}

// --- the toolkit's own dialogs ------------------------------------------------------

// The file dialogs are the toolkit's: they speak the interface language too.
void tst_screenTexts::toolkitDialogs_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<QString>("cancel");
    // The expected texts are the toolkit's own translations of its file dialog's labels.
    QTest::newRow("Russian") << "Russian" << "Перейти к:" << "Отмена";
    QTest::newRow("German") << "German" << "Suchen in:" << "Abbrechen";
    QTest::newRow("Ukrainian") << "Ukrainian" << "Перегляд в:" << "Скасувати";
    QTest::newRow("English") << "English" << "Look in:" << "Cancel";
}

void tst_screenTexts::toolkitDialogs()
{
    QFETCH(QString, language);
    QFETCH(QString, lookIn);
    QFETCH(QString, cancel);
    // The language is written before the window starts, as the window loads the toolkit's
    // translations when it starts.
    writeLanguage(language);
    {
        auto w = windowFixture::startWindow();
        // Built with the window as parent, inside the braces, so the dialog and the window both go
        // when the block ends.
        QFileDialog dialog(w.get(), QStringLiteral("x"), QDir::currentPath());
        // The native dialog is turned off, so the toolkit's own widgets, with the toolkit's
        // translations, are shown and can be found.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // "lookInLabel" is the object name of the toolkit's label beside the folder box.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text(), lookIn);
        QStringList buttons;
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            buttons << paintedText(b->text());
        QVERIFY2(buttons.contains(cancel), qPrintable(buttons.join(QLatin1Char(','))));
        saveShot(&dialog, language + QStringLiteral("-file-dialog"));
    }
    // The window takes its toolkit texts along when it goes.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

VESK_TEST_MAIN(tst_screenTexts)
#include "tst_screenTexts.moc"
