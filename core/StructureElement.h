#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// An element of the stored structure document, with its attributes and its
// child elements: all that the loaders read of it. parse() builds the tree in
// one pass over the text; an element is a light handle into that tree, which
// keeps it alive. A null element stands for a missing one.
class StructureElement
{
public:
    StructureElement() = default;

    // The document element of `text`. A text that is not well-formed gives its
    // elements up to where it stops being so, and *wellFormed false. Counts
    // the reader's steps (tokens) into *steps.
    static StructureElement parse(const QString &text, bool *wellFormed = nullptr, qint64 *steps = nullptr);
    // The same through the general XML reader alone. parse() reads the form
    // the program writes itself (elements and attributes, the five entities
    // and character references) by hand, and hands every other text to the
    // general reader; the tests compare the two.
    static StructureElement parseWithXmlReader(const QString &text, bool *wellFormed = nullptr,
                                               qint64 *steps = nullptr);
    // Whether parse() reads `text` by hand.
    static bool isOwnForm(const QString &text);

    bool isNull() const { return !m_tree; }
    QString tagName() const;
    bool hasAttribute(QAnyStringView name) const;
    // The attribute's value; `defaultValue` when the element has none of that name.
    QString attribute(QAnyStringView name, const QString &defaultValue = QString()) const;
    // The first child element (of that tag name, when one is given).
    StructureElement firstChildElement(QAnyStringView tagName = {}) const;
    StructureElement nextSiblingElement() const;
    // Every attribute as (name, value), in the order of the text.
    QList<std::pair<QString, QString>> attributes() const;

private:
    struct Attribute
    {
        QString name;
        QString value;
    };
    struct Node
    {
        QString name;
        std::vector<Attribute> attributes;
        int parent = -1;
        int firstChild = -1;
        int lastChild = -1;
        int next = -1;
    };
    using Tree = std::vector<Node>;

    StructureElement(std::shared_ptr<const Tree> tree, int index);
    const Node &node() const { return (*m_tree)[size_t(m_index)]; }
    const Attribute *find(QAnyStringView name) const;
    // Links a node made last under its parent.
    static void link(Tree &tree, int index);
    class OwnFormReader;

    std::shared_ptr<const Tree> m_tree; // null: a null element
    int m_index = -1;
};
