#pragma once

#include "DrawingIds.h"
#include "OoxmlPackage.h"
#include "TokenIndex.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// A word-processing document (.docx) opened for filling: the text of its
// stories (the body, each text box, each header and footer, the notes) as
// paragraphs, found and replaced across the runs that hold it, so a token
// is found although proofing marks, bookmarks, revision marks or a change
// of formatting split it. Text deleted under tracked changes and field
// codes are not text.
class DocxDocument
{
public:
    DocxDocument();
    ~DocxDocument();

    bool open(const QString &path);
    bool load(const OoxmlPackage &package);
    // A new empty document (one empty paragraph, A4).
    void createBlank();
    bool isOpen() const { return !m_parts.empty(); }
    // Why the last open or load failed (None after a successful one).
    PackageRefusal refusal() const { return m_refusal; }
    QString whyRefused() const { return m_why; }
    void close() { clear(); }

    // Every story's text, stories in document order, each paragraph ended
    // by "\\r"; a tab is "\\t", a line break "\\v", a page break "\\f".
    QString text() const;
    QStringList paragraphTexts() const;

    // Every occurrence of findText (case-sensitive, inside one paragraph)
    // becomes replaceWith, taking the formatting of the occurrence's first
    // character. The replacement is literal text: "\\v", "\\n" and "\\r"
    // become line breaks, "\\t" a tab; characters XML cannot hold are
    // dropped. Returns the number of occurrences replaced.
    int replaceAll(const QString &findText, const QString &replaceWith);
    // Every manual line break becomes a paragraph break (past half a million
    // copies of the elements holding them, or 100,000 paragraphs made, the
    // breaks left stay as they are).
    int lineBreaksToParagraphs();

    // The next occurrence after the selection, wrapping to the start; it
    // becomes the selection.
    bool findNext(const QString &text);
    // The selection becomes an inline picture of the PNG, JPEG or GIF file,
    // at its own size made no larger than its section's text area. False
    // when there is no selection or no picture PictureFile places.
    bool replaceSelectionWithPicture(const QString &imagePath);

    // Appends text at the end of the body; each "\\n" starts a paragraph.
    void insertAfter(const QString &text);

    // damaged: as OoxmlPackage::save says.
    bool save(const QString &path, QString *error = nullptr, bool *damaged = nullptr);
    // The package with every edited part written back.
    OoxmlPackage package();

private:
    struct Part;
    struct Piece;
    struct Paragraph;

    void clear();
    bool refuse(PackageRefusal refusal, const QString &why);
    Part *addPart(const QString &name);
    void collectStories();
    void collectParagraphs(Part *part, pugi::xml_node root, QList<pugi::xml_node> *textBoxes);
    void buildParagraph(Paragraph &para) const;
    void splice(Paragraph &para, int start, int end, pugi::xml_node *insertParent, pugi::xml_node *insertBefore,
                pugi::xml_node *formatRun);
    int replaceIn(int paragraph, const QString &findText, const QString &replaceWith, int from);
    // Paragraph index's text rebuilt from its runs; the token index follows.
    void rebuild(int index);
    QString addImagePart(const Paragraph &para, const QString &imagePath, qint64 *widthEmu, qint64 *heightEmu);
    // The text area (page less margins) of the section para stands in, in EMU.
    void textArea(const Paragraph &para, qint64 *widthEmu, qint64 *heightEmu) const;

    OoxmlPackage m_package;
    std::vector<std::unique_ptr<Part>> m_parts;
    QHash<QString, Part *> m_partsByName; // every part tried, null when it did not parse
    std::vector<Paragraph> m_paragraphs;
    TokenIndex m_tokens; // over m_paragraphs, built at the first search for a token
    int m_selParagraph = -1;
    int m_selStart = 0;
    int m_selLength = 0;
    // The section properties each element of the body falls under, made at
    // the first picture and dropped when the stories are collected again:
    // looking each up anew cost a document of 5,000 pictures 2.5 billion
    // instructions.
    mutable QHash<const void *, pugi::xml_node> m_sections;
    DrawingIds m_drawingIds; // docPr ids: one space across every story
    int m_nextImage = 1;
    PackageRefusal m_refusal = PackageRefusal::None;
    QString m_why;
    qint64 m_runs = 0;  // runs and paragraphs of the parts read
    qint64 m_nodes = 0; // their elements and attributes
    QString m_tooDense; // why they are more than a fill may hold
};
