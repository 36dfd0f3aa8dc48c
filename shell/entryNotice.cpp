/*
 * Shows a tooltip-like label under a one-line field, and wires line edits to it. show reuses the
 * field's notice, found as a direct child by its object name, or else makes one. It sets the text,
 * places the notice under the field and restarts the hide timer on each call. tellRefusals and
 * guardStorable connect a line edit's rejected input and its validator's replacements to show,
 * acting only while the edit has focus.
 */
#include "entryNotice.h"
#include "Translator.h"
#include "storableTextValidator.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
const char *const kRefused = "This field does not take the characters %1";
const char *const kReplaced = "Characters that cannot be stored were replaced with spaces.";
}

// With the field as parent, of() can find the notice and it is deleted with the field; the window
// flags make it a separate window that never takes focus.
entryNotice::entryNotice(QWidget *field)
    : QLabel(field, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), field(field),
      hideTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("entryNotice"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(3);
    hideTimer->setSingleShot(true);
    connect(hideTimer, &QTimer::timeout, this, &QWidget::hide);
    // The filter watches the field, not the notice, so the notice can hide when the field loses
    // focus or is hidden.
    field->installEventFilter(this);
}

bool entryNotice::eventFilter(QObject *watched, QEvent *event)
{
    // A window of its own stays where it is shown: it goes with the field.
    if (watched == field && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        hide();
    return QLabel::eventFilter(watched, event);
}

entryNotice *entryNotice::of(const QWidget *field)
{
    // Direct children only, so a notice that belongs to a nested field is not taken as this
    // field's.
    return field->findChild<entryNotice *>(QStringLiteral("entryNotice"), Qt::FindDirectChildrenOnly);
}

entryNotice *entryNotice::show(QWidget *field, const QString &text)
{
    entryNotice *notice = of(field);
    if (!notice)
        notice = new entryNotice(field);
    notice->setText(text);
    notice->adjustSize();
    // Global coordinates, because the notice is a window of its own: its top-left goes to the
    // field's bottom-left corner.
    notice->move(field->mapToGlobal(QPoint(0, field->height())));
    // The static show(field, text) hides the inherited show(), so the widget's own show is named
    // explicitly.
    notice->QLabel::show();
    notice->raise();
    // Long enough to be read: 60 ms a character, at least three seconds.
    notice->hideTimer->start(qMax(3000, int(text.size()) * 60));
    return notice;
}

void entryNotice::tellRefusals(QLineEdit *edit, const QString &characters, const Translator *translator)
{
    // A refusal when the program sets the text is none of the user's.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, characters, translator] {
        if (edit->hasFocus())
            show(edit, translate(translator, QString::fromUtf8(kRefused)).arg(characters));
    });
}

void entryNotice::guardStorable(QLineEdit *edit, const QString &pattern, const QString &characters,
                                const Translator *translator)
{
    // Parented to the edit, the validator is deleted with it.
    auto *validator = new storableTextValidator(pattern, edit);
    validator->replaced = [edit, translator] {
        if (edit->hasFocus())
            show(edit, translate(translator, QString::fromUtf8(kReplaced)));
    };
    edit->setValidator(validator);
    // An empty pattern refuses nothing, so no refusal notice is connected.
    if (!pattern.isEmpty())
        tellRefusals(edit, characters, translator);
}
