#include "longTextEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Set on a block that goes on from the block before it, with no line break.
constexpr int continuesProperty = QTextFormat::UserProperty + 1;

// What the toolkit's plain text takes as the end of a paragraph.
bool endsParagraph(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
           || c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1;
}

}

longTextEdit::longTextEdit(QWidget *parent) : QPlainTextEdit(parent) {}

void longTextEdit::setValue(const QString &value)
{
    bool long_ = false;
    qsizetype run = 0;
    for (const QChar c : value) {
        run = endsParagraph(c) ? 0 : run + 1;
        if (run > pieceLength) {
            long_ = true;
            break;
        }
    }
    if (!long_) {
        setPlainText(value);
        return;
    }
    // The text goes in behind a stand-in character, which then goes: the
    // edit's own cursor stays at the start without being moved there, for
    // a cursor moved from the end lays out every piece on its way.
    setPlainText(QStringLiteral(" "));
    QTextDocument *doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    insertPieces(cursor, value);
    cursor.setPosition(0);
    cursor.deleteChar();
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
}

QString longTextEdit::value() const
{
    return textBetween(0, document()->characterCount() - 1);
}

QString longTextEdit::textBetween(int from, int to) const
{
    QString text;
    text.reserve(to - from);
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !goesOn(block))
            text += QLatin1Char('\n');
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (end > start)
            text += QStringView(block.text()).mid(start - block.position(), end - start);
    }
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QMimeData *longTextEdit::createMimeDataFromSelection() const
{
    // A copy, a cut or a drag takes the text as typed: no break at a seam.
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return QPlainTextEdit::createMimeDataFromSelection();
    auto *data = new QMimeData;
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void longTextEdit::insertPieces(QTextCursor &cursor, QStringView text)
{
    QTextBlockFormat goesOn;
    goesOn.setProperty(continuesProperty, true);
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (from < n) {
        qsizetype at = from;
        while (at < n && !endsParagraph(text.at(at)) && at - from < pieceLength)
            ++at;
        if (at == n) {
            cursor.insertText(text.mid(from).toString());
            break;
        }
        if (endsParagraph(text.at(at))) {
            cursor.insertText(text.mid(from, at - from).toString());
            cursor.insertBlock(QTextBlockFormat());
            from = at + (text.at(at) == QLatin1Char('\r') && at + 1 < n && text.at(at + 1) == QLatin1Char('\n') ? 2 : 1);
            continue;
        }
        // A piece ends after a space in its last tenth where it has one, so
        // that words stay whole; never inside a surrogate pair.
        qsizetype cut = at;
        for (qsizetype k = at; k > at - pieceLength / 10; --k)
            if (text.at(k - 1).isSpace()) {
                cut = k;
                break;
            }
        if (cut == at && text.at(cut - 1).isHighSurrogate())
            --cut;
        cursor.insertText(text.mid(from, cut - from).toString());
        cursor.insertBlock(goesOn);
        from = cut;
    }
}

bool longTextEdit::goesOn(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(continuesProperty);
}

void longTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    // The toolkit's new block takes on the format of the one it splits,
    // which would make the typed break a piece's seam.
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    // A seam holds no character: Backspace just after one and Delete just
    // before one take the character beyond it.
    if (!cursor.hasSelection()) {
        if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier) && cursor.atBlockStart()
            && goesOn(cursor.block())) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            setTextCursor(cursor);
        } else if (event->matches(QKeySequence::Delete) && cursor.atBlockEnd() && goesOn(cursor.block().next())) {
            cursor.movePosition(QTextCursor::NextCharacter);
            setTextCursor(cursor);
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void longTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertPieces(cursor, text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
