#include "xmltree.h"

#include "frameloerror.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The names and values that make up nearly all of a project file, shared
// instead of allocated once per element.
QString sharedString(QStringView s) {
    static const QString zero = QStringLiteral("0"), one = QStringLiteral("1"),
                         minusOne = QStringLiteral("-1"), anim = QStringLiteral("ANIM"),
                         frame = QStringLiteral("FRAME");
    switch (s.size()) {
    case 1:
        if (s == zero)
            return zero;
        if (s == one)
            return one;
        break;
    case 2:
        if (s == minusOne)
            return minusOne;
        break;
    case 4:
        if (s == anim)
            return anim;
        break;
    case 5:
        if (s == frame)
            return frame;
        break;
    default:
        break;
    }
    return s.toString();
}

bool attributeOrder(const QXmlStreamAttribute* a, const QXmlStreamAttribute* b) {
    const QStringView an = a->qualifiedName();
    const QStringView bn = b->qualifiedName();
    if (an.size() != bn.size())
        return an.size() < bn.size();
    return an.compare(bn) < 0;
}

} // namespace

XmlTree::XmlTree(const QByteArray& data, const QString& what) {
    const auto fail = [&](const QString& why) {
        throw FrameloError(QStringLiteral("%1 is not a valid XML file: %2").arg(what, why));
    };
    if (data.isEmpty())
        fail(QStringLiteral("the file is empty"));

    // Room for every node and attribute an indented file can have, so that the
    // vectors are not copied again and again while they grow.
    const qsizetype tags = data.count('<');
    nodes_.reserve(static_cast<size_t>(tags) + 1);
    attributes_.reserve(static_cast<size_t>(data.count('=')));

    QXmlStreamReader reader(data);
    // Names as written: an xmlns attribute is an attribute like any other.
    reader.setNamespaceProcessing(false);

    std::vector<int> open;      // elements not yet closed, innermost last
    std::vector<int> lastChild; // per open element: its last child so far, or -1
    std::vector<const QXmlStreamAttribute*> sorted;

    const auto append = [&](Node node) -> int {
        const int index = static_cast<int>(nodes_.size());
        if (!open.empty()) {
            const int parent = open.back();
            int& last = lastChild.back();
            if (last < 0)
                nodes_[static_cast<size_t>(parent)].firstChild = index;
            else
                nodes_[static_cast<size_t>(last)].nextSibling = index;
            last = index;
        }
        nodes_.push_back(std::move(node));
        return index;
    };

    while (!reader.atEnd()) {
        // Where the token starts: where the one before it ended.
        const int lineBefore = static_cast<int>(reader.lineNumber());
        const QXmlStreamReader::TokenType token = reader.readNext();
        int line = lineBefore;
        switch (token) {
        case QXmlStreamReader::DTD:
            fail(QStringLiteral("document type declarations are not allowed (line %1)").arg(line));
            break;
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("unresolved entity \"%1\" (line %2)")
                     .arg(reader.name().toString())
                     .arg(line));
            break;
        case QXmlStreamReader::StartElement: {
            if (open.empty() && root_ >= 0)
                break; // the reader reports a second root element as an error
            Node node;
            node.kind = Kind::Element;
            node.line = line;
            node.name = sharedString(reader.qualifiedName());
            const QXmlStreamAttributes attributes = reader.attributes();
            sorted.clear();
            for (const QXmlStreamAttribute& a : attributes)
                sorted.push_back(&a);
            std::sort(sorted.begin(), sorted.end(), attributeOrder);
            node.attributeBegin = static_cast<int>(attributes_.size());
            node.attributeCount = static_cast<int>(sorted.size());
            for (const QXmlStreamAttribute* a : sorted)
                attributes_.push_back(sharedString(a->value()));
            const int index = append(std::move(node));
            if (open.empty())
                root_ = index;
            open.push_back(index);
            lastChild.push_back(-1);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                nodes_[static_cast<size_t>(open.back())].end = static_cast<int>(nodes_.size());
                open.pop_back();
                lastChild.pop_back();
            }
            break;
        case QXmlStreamReader::Characters: {
            if (open.empty())
                break;
            const bool blank = reader.isWhitespace() && !reader.isCDATA();
            const int last = lastChild.back();
            // White space after a child element is layout, not content: not
            // keeping it halves the tree of an indented file. White space an
            // element starts with is kept (it may be all the element holds).
            if (blank && last >= 0 && nodes_[static_cast<size_t>(last)].kind == Kind::Element)
                break;
            for (const QChar c : reader.text()) {
                if (!c.isSpace())
                    break;
                if (c == u'\n')
                    ++line;
            }
            // The reader may hand one run of text over in pieces: keep it one node.
            if (last >= 0) {
                Node& previous = nodes_[static_cast<size_t>(last)];
                if (previous.kind == Kind::Text || previous.kind == Kind::Blank) {
                    previous.text += reader.text();
                    if (!blank)
                        previous.kind = Kind::Text;
                    break;
                }
            }
            Node node;
            node.kind = blank ? Kind::Blank : Kind::Text;
            node.line = line;
            node.text = sharedString(reader.text());
            append(std::move(node));
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (!open.empty()) {
                Node node;
                node.kind = token == QXmlStreamReader::Comment ? Kind::Comment
                                                               : Kind::ProcessingInstruction;
                node.line = line;
                append(std::move(node));
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        fail(QStringLiteral("%1 (line %2, column %3)")
                 .arg(reader.errorString())
                 .arg(reader.lineNumber())
                 .arg(reader.columnNumber()));
    if (root_ < 0)
        fail(QStringLiteral("there is no document element"));
}

int XmlTree::firstChildElement(int parent, QStringView name) const {
    for (int i = node(parent).firstChild; i >= 0; i = node(i).nextSibling)
        if (node(i).kind == Kind::Element && node(i).name == name)
            return i;
    return -1;
}

int XmlTree::nextNode(int i) const {
    for (i = node(i).nextSibling; i >= 0; i = node(i).nextSibling)
        if (node(i).kind != Kind::Blank)
            return i;
    return -1;
}

QString XmlTree::textContent(int i) const {
    const Node& element = node(i);
    // The usual case, a single run of text: shared, not copied.
    if (element.firstChild >= 0 && node(element.firstChild).nextSibling < 0) {
        const Node& only = node(element.firstChild);
        if (only.kind == Kind::Text || only.kind == Kind::Blank)
            return only.text;
    }
    // Nodes are stored in document order, so everything inside the element is
    // the range after it: no recursion, however deep a file nests.
    QString out;
    for (int c = i + 1; c < element.end; ++c) {
        const Node& inner = node(c);
        if (inner.kind == Kind::Text || inner.kind == Kind::Blank)
            out += inner.text;
    }
    return out;
}
