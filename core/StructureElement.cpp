#include "StructureElement.h"
#include "coreLog.h"

#include <QDebug>
#include <QXmlStreamReader>

namespace {

// The structure document nests a few levels; what a damaged one nests
// deeper is never read, and is not built.
constexpr int kReadDepth = 32;

}

StructureElement::StructureElement(std::shared_ptr<const Tree> tree, int index)
    : m_tree(index < 0 ? nullptr : std::move(tree)), m_index(index)
{
}

// Linear in the text whatever its damage: the DOM parser took time far
// beyond proportion over thousands of unclosed elements.
StructureElement StructureElement::parse(const QString &text, bool *wellFormed, qint64 *steps)
{
    auto tree = std::make_shared<Tree>();
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    int current = -1; // the open element built last; -1 at the document's own level
    int depth = 0;
    int unbuilt = 0; // open elements below the depth read
    qint64 count = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        ++count;
        if (token == QXmlStreamReader::StartElement) {
            // A document has one root: a second one is not well-formed.
            if (unbuilt || depth >= kReadDepth || (depth == 0 && !tree->empty())) {
                ++unbuilt;
                continue;
            }
            const int index = int(tree->size());
            Node node;
            node.name = reader.qualifiedName().toString();
            node.attributes = reader.attributes();
            node.parent = current;
            tree->push_back(std::move(node));
            if (current >= 0) {
                Node &parent = (*tree)[size_t(current)];
                if (parent.lastChild >= 0)
                    (*tree)[size_t(parent.lastChild)].next = index;
                else
                    parent.firstChild = index;
                parent.lastChild = index;
            }
            current = index;
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (unbuilt) {
                --unbuilt;
                continue;
            }
            current = (*tree)[size_t(current)].parent;
            --depth;
        }
    }
    if (reader.hasError())
        qCDebug(lcCore) << "Structure document not well-formed:" << reader.errorString() << reader.lineNumber()
                        << reader.columnNumber();
    if (wellFormed)
        *wellFormed = !reader.hasError();
    if (steps)
        *steps += count;
    const int root = tree->empty() ? -1 : 0;
    return StructureElement(std::move(tree), root);
}

QString StructureElement::tagName() const
{
    return m_tree ? node().name : QString();
}

const QXmlStreamAttribute *StructureElement::find(QAnyStringView name) const
{
    if (!m_tree)
        return nullptr;
    for (const QXmlStreamAttribute &a : node().attributes)
        if (QAnyStringView::equal(a.qualifiedName(), name))
            return &a;
    return nullptr;
}

bool StructureElement::hasAttribute(QAnyStringView name) const
{
    return find(name) != nullptr;
}

QString StructureElement::attribute(QAnyStringView name, const QString &defaultValue) const
{
    const QXmlStreamAttribute *a = find(name);
    return a ? a->value().toString() : defaultValue;
}

StructureElement StructureElement::firstChildElement(QAnyStringView tagName) const
{
    if (!m_tree)
        return {};
    int i = node().firstChild;
    while (i >= 0 && !tagName.isEmpty() && !QAnyStringView::equal((*m_tree)[size_t(i)].name, tagName))
        i = (*m_tree)[size_t(i)].next;
    return StructureElement(m_tree, i);
}

StructureElement StructureElement::nextSiblingElement() const
{
    return m_tree ? StructureElement(m_tree, node().next) : StructureElement();
}
