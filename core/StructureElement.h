#pragma once

#include <QAnyStringView>
#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

// An element of the stored structure document, with its attributes and its
// child elements: all that the loaders read of it. parse() builds the tree in
// one pass of the XML reader; an element is a light handle into that tree,
// which keeps it alive. A null element stands for a missing one.
class StructureElement
{
public:
    StructureElement() = default;

    // The document element of `text`. A text that is not well-formed gives its
    // elements up to where it stops being so, and *wellFormed false. Counts
    // the reader's steps (tokens) into *steps.
    static StructureElement parse(const QString &text, bool *wellFormed = nullptr, qint64 *steps = nullptr);

    bool isNull() const { return !m_tree; }
    QString tagName() const;
    bool hasAttribute(QAnyStringView name) const;
    // The attribute's value; `defaultValue` when the element has none of that name.
    QString attribute(QAnyStringView name, const QString &defaultValue = QString()) const;
    // The first child element (of that tag name, when one is given).
    StructureElement firstChildElement(QAnyStringView tagName = {}) const;
    StructureElement nextSiblingElement() const;

private:
    struct Node
    {
        QString name;
        QXmlStreamAttributes attributes;
        int parent = -1;
        int firstChild = -1;
        int lastChild = -1;
        int next = -1;
    };
    using Tree = std::vector<Node>;

    StructureElement(std::shared_ptr<const Tree> tree, int index);
    const Node &node() const { return (*m_tree)[size_t(m_index)]; }
    const QXmlStreamAttribute *find(QAnyStringView name) const;

    std::shared_ptr<const Tree> m_tree; // null: a null element
    int m_index = -1;
};
