#pragma once

#include <QPlainTextEdit>

class QTextBlock;
class QTextCursor;

// A long text field's control, in the record editor and the detail area.
// The toolkit lays a paragraph out whole whenever it is shown or its width
// changes, so one paragraph of a million characters (an embedded signature,
// a token) stops the window for seconds. Here a paragraph longer than
// pieceLength is held in pieces, each a block of its own marked as going
// on from the one before: only the pieces in sight are laid out, and the
// value reads back whole, without a break between them. A value, a paste
// or a drop is cut so, a copy joins them again; a new line typed is a
// real break, and Backspace or Delete at a seam takes the character beyond it.
class longTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int pieceLength = 10000;

    explicit longTextEdit(QWidget *parent = nullptr);
    // Shows the value, the cursor at its start, nothing to undo.
    void setValue(const QString &value);
    // The text as typed: the pieces joined, a line break where a line was
    // ended (Enter, Shift+Enter or a break in a value, paste or drop).
    QString value() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    // Whether the block goes on from the one before, without a line break.
    static bool goesOn(const QTextBlock &block);
    // The text between two places of the document, as value() gives it.
    QString textBetween(int from, int to) const;
    static void insertPieces(QTextCursor &cursor, QStringView text);
};
