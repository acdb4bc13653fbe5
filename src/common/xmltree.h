#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// A light, read-only tree of an XML document, built in one pass by
// QXmlStreamReader so that a file is known to be well-formed before any of it
// is acted upon. Nodes live in one vector and refer to each other by index.
//
// Document type declarations are refused: without them no entity can be
// declared, so no entity expansion ("billion laughs") can happen.
//
// Attributes are kept as values only, sorted by the length of their names
// and then by character code: readers that take attributes by position (the
// project file) get the same answer whatever order the file has them in.
class XmlTree {
public:
    enum class Kind : uint8_t {
        Element,
        Text,  // character data (or CDATA) that is not only white space
        Blank, // white space only: part of an element's text, not a node of its own;
               // white space after a child element is not kept at all
        Comment,
        ProcessingInstruction,
    };
    struct Node {
        Kind kind = Kind::Element;
        int line = 0;
        int firstChild = -1;
        int nextSibling = -1;
        int attributeBegin = 0;
        int attributeCount = 0;
        int end = 0;  // elements: one past the last node inside them
        QString name; // element name (qualified, as written)
        QString text; // Text and Blank only
    };

    // Parses `data`. Throws FrameloError("<what> is not a valid XML file: ...")
    // when the document is not well-formed, is empty or has a DTD; `what`
    // names the file in the message.
    XmlTree(const QByteArray& data, const QString& what);

    int root() const { return root_; }
    const Node& node(int i) const { return nodes_[static_cast<size_t>(i)]; }

    // The first child element of `parent` named `name`, or -1.
    int firstChildElement(int parent, QStringView name) const;
    // The next sibling that counts as a node (Blank text is skipped), or -1.
    int nextNode(int i) const;
    // All character data inside element `i`, in document order.
    QString textContent(int i) const;
    // The i-th attribute value in sorted order; attributeCount() says how many.
    const QString& attribute(int node, int position) const {
        return attributes_[static_cast<size_t>(this->node(node).attributeBegin + position)];
    }

private:
    std::vector<Node> nodes_;
    std::vector<QString> attributes_;
    int root_ = -1;
};
