#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <vector>

// Where a document's tree lives. Heap: pugixml's pages come from the heap and
// go back as nodes are removed. OwnBlock: the tree of a large file comes from
// one block of its own that the system may back with large pages (a tree of
// many MiB otherwise takes a page fault every 4 KiB); removed nodes give
// nothing back until the document goes, so it suits a document that is read
// and then dropped whole. Only in a program whose main() routed pugixml's
// memory (routeXmlMemoryThroughTreeBlocks); elsewhere OwnBlock is Heap.
enum class XmlTreeMemory { Heap, OwnBlock };
class TreeBlock;

// A read-only XML document parsed by pugixml in place, in one pass, so that a
// file is known to be well-formed before any of it is acted upon.
//
// pugixml is fast because it checks less than XML asks for; what it lets
// through is checked here before the document is handed out: one document
// element, no text outside it, no duplicate attribute, only the five
// predefined entities and character references, no '<' in an attribute value,
// no character XML 1.0 forbids, valid UTF-8. Document type declarations are
// refused: without them no entity can be declared, so no entity expansion
// ("billion laughs") can happen. A file that declares another encoding (or
// starts with a UTF-16 byte-order mark) is converted to UTF-8 first.
//
// References are left as they are in the tree and resolved by text() and
// value(), which return what an XML reader returns.
class XmlDocument {
public:
    // Parses `data` (taken over: the tree points into it). Throws FrameloError
    // "<what> is not a valid XML file: <why>" located at `file` and the line,
    // when the document is not well-formed, is empty or has a DTD.
    // A large file's tree is checked on up to `threads` threads.
    XmlDocument(QByteArray data, const QString& what, const QString& file,
                XmlTreeMemory memory = XmlTreeMemory::Heap, int threads = 1);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    pugi::xml_node root() const { return root_; }
    // False when the tree took a block of its own (see XmlTreeMemory).
    bool treeOnHeap() const { return !block_; }

    // The line (from 1) on which `node` starts: an element's start tag, the
    // first character of a text that is not white space.
    int lineOf(pugi::xml_node node) const;

    // All character data inside element `element`, in document order, with
    // references resolved.
    static QString text(pugi::xml_node element);
    // An attribute value with references resolved.
    static QString value(pugi::xml_attribute attribute);

    // The attributes of `element` sorted by the length of their names and
    // then by character code, so that readers that take attributes by
    // position get the same answer whatever order the file has them in.
    static void sortedAttributes(pugi::xml_node element, std::vector<pugi::xml_attribute>& out);

private:
    [[noreturn]] void fail(const QString& why, int line) const;
    void checkBytes(const QByteArray& bytes);
    void indexLines(const QByteArray& bytes);
    void checkTree();
    void checkChildren(const pugi::xml_node* first, const pugi::xml_node* end) const;
    void checkNode(pugi::xml_node node, std::vector<const char*>& names) const;
    int lineOfOffset(size_t offset) const;
    int columnOfOffset(size_t offset) const;
    int columnOfOffset(size_t offset, const QByteArray& bytes) const;
    // The offset of `p` in the buffer, or -1 when it does not point into it.
    int64_t offsetOf(const char* p) const;

    QByteArray data_;
    QString what_;
    QString file_;
    int threads_ = 1;
    std::vector<uint32_t> lineStarts_; // offset of the first byte of every line after the first
    // Before the document, which returns its pieces first when it goes.
    std::unique_ptr<TreeBlock> block_;
    pugi::xml_document document_;
    pugi::xml_node root_;
};
