#include "formats/xmldocument.h"

#include "frameloerror.h"
#include "platform/largepages.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>

namespace {

// The block for the tree of `bytes` bytes of XML: room for four bytes of tree
// for each byte of file (a project's tree takes about three), only address
// space until it is written. None where that is not available or not worth it.
std::unique_ptr<TreeBlock> makeTreeBlock(size_t bytes) {
    constexpr size_t worthIt = size_t(4) << 20;
    if (bytes < worthIt || bytes > SIZE_MAX / 8)
        return nullptr;
    auto block =
        std::make_unique<TreeBlock>((bytes * 4 + LargePageBytes - 1) & ~(LargePageBytes - 1));
    return *block ? std::move(block) : nullptr;
}

// A file from which on the work of checking it is shared between threads.
constexpr qsizetype worthSharing = qsizetype(4) << 20;

constexpr unsigned parseOptions =
    pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
    pugi::parse_eol | pugi::parse_wconv_attribute | pugi::parse_ws_pcdata_single |
    // An element's first text is kept in the element itself: one node less
    // for every frame of a project.
    pugi::parse_embed_pcdata |
    // Text outside the document element is kept, so that it can be refused.
    pugi::parse_fragment;
// References are resolved by the readers below (see XmlDocument), not by the
// parser: only so can a reference to an undeclared entity be told from a
// resolved "&amp;".

bool isBlank(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r')
            return false;
    return true;
}

bool isXmlCharacter(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Reads the reference that starts at `s` (at its '&'). Returns its length up
// to and including the ';' and its character, or 0 when it is not one of the
// five predefined entities or a character reference to a character XML allows.
size_t readReference(const char* s, uint32_t& character) {
    static const struct {
        const char* name;
        char character;
    } predefined[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    if (s[1] != '#') {
        for (const auto& entity : predefined) {
            const size_t length = std::strlen(entity.name);
            if (std::strncmp(s, entity.name, length) == 0) {
                character = static_cast<unsigned char>(entity.character);
                return length;
            }
        }
        return 0;
    }
    const bool hex = s[2] == 'x';
    size_t i = hex ? 3 : 2;
    const size_t firstDigit = i;
    uint64_t value = 0;
    for (;; ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * (hex ? 16 : 10) + uint64_t(digit);
        if (value > 0x10FFFF)
            return 0;
    }
    if (i == firstDigit || s[i] != ';' || !isXmlCharacter(uint32_t(value)))
        return 0;
    character = uint32_t(value);
    return i + 1;
}

void appendUtf8(QByteArray& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Raw character data or attribute value with its references resolved. The
// tree was checked, so every reference in it is valid.
QString resolved(const char* s) {
    const char* amp = std::strchr(s, '&');
    if (!amp)
        return QString::fromUtf8(s);
    QByteArray out;
    out.reserve(qsizetype(std::strlen(s)));
    while (amp) {
        out.append(s, amp - s);
        uint32_t character = 0;
        const size_t length = readReference(amp, character);
        if (length == 0) {
            out += '&';
            s = amp + 1;
        } else {
            appendUtf8(out, character);
            s = amp + length;
        }
        amp = std::strchr(s, '&');
    }
    out.append(s);
    return QString::fromUtf8(out);
}

// UTF-16 length and order of attribute names; ASCII names (all of a normal
// file) are compared without converting them.
bool attributeNameLess(const char* a, const char* b) {
    // One pass over each: its length, and whether it is all ASCII.
    const auto measure = [](const char* s, size_t& length) {
        unsigned char high = 0;
        for (length = 0; s[length]; ++length)
            high |= static_cast<unsigned char>(s[length]);
        return high < 0x80;
    };
    size_t la = 0, lb = 0;
    const bool ascii = measure(a, la) & measure(b, lb);
    if (ascii) {
        if (la != lb)
            return la < lb;
        return std::memcmp(a, b, la) < 0;
    }
    const QString qa = QString::fromUtf8(a), qb = QString::fromUtf8(b);
    if (qa.size() != qb.size())
        return qa.size() < qb.size();
    return qa < qb;
}

// Stable, and for a handful (every element of a normal file) an insertion
// sort, without the buffer a merge sort allocates.
template <class T, class Less> void sortFew(std::vector<T>& items, Less less) {
    if (items.size() > 16) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    for (size_t i = 1; i < items.size(); ++i)
        for (size_t j = i; j > 0 && less(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
}

// The node after `n` in document order among the nodes inside `top`, or a
// null node: depth first without recursion, however deep a file nests.
pugi::xml_node nextInTree(pugi::xml_node n, pugi::xml_node top) {
    if (pugi::xml_node child = n.first_child())
        return child;
    while (n != top && !n.next_sibling())
        n = n.parent();
    return n == top ? pugi::xml_node() : n.next_sibling();
}

// The first byte of `bytes` that is not part of valid UTF-8.
size_t firstInvalidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        size_t length;
        uint32_t min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        uint32_t value = c & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            value = (value << 6) | (p[i + k] & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return i;
        i += length;
    }
    return n;
}

// The encoding a document declares in its XML declaration, or empty.
QByteArray declaredEncoding(const QByteArray& data) {
    qsizetype start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (data.mid(start, 5) != "<?xml")
        return {};
    const qsizetype end = data.indexOf("?>", start);
    if (end < 0)
        return {};
    const QByteArray declaration = data.mid(start, end - start);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at = declaration.indexOf('=', at);
    if (at < 0)
        return {};
    ++at;
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t' ||
                                       declaration[at] == '\n' || declaration[at] == '\r'))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    if (close < 0)
        return {};
    return declaration.mid(at + 1, close - at - 1);
}

} // namespace

XmlDocument::XmlDocument(QByteArray data, const QString& what, const QString& file,
                         XmlTreeMemory memory, int threads)
    : data_(std::move(data)), what_(what), file_(file), threads_(std::max(threads, 1)) {
    if (data_.isEmpty())
        fail(QStringLiteral("the file is empty"), 0);

    // UTF-16 and UTF-32 are known by their byte-order mark, anything else by
    // its declaration; the parser reads UTF-8 only.
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(data_);
    QStringDecoder decoder;
    if (encoding && *encoding != QStringConverter::Utf8) {
        decoder = QStringDecoder(*encoding);
    } else {
        const QByteArray declared = declaredEncoding(data_).toLower();
        if (!declared.isEmpty() && declared != "utf-8" && declared != "utf8") {
            decoder = QStringDecoder(declared.constData());
            if (!decoder.isValid())
                fail(QStringLiteral("the encoding \"%1\" is not supported")
                         .arg(QString::fromLatin1(declared)),
                     1);
        }
    }
    if (decoder.isValid()) {
        const QString decoded = decoder.decode(data_);
        if (decoder.hasError())
            fail(QStringLiteral("the file holds incorrectly encoded content"), 0);
        data_ = decoded.toUtf8();
    }

    if (memory == XmlTreeMemory::OwnBlock)
        block_ = makeTreeBlock(size_t(data_.size()));
    pugi::xml_parse_result result;
    std::exception_ptr bytesFailure;
    {
        // The parser writes into the bytes as it goes: in a large file they
        // are checked on a copy, on a second thread meanwhile. A fault of
        // the bytes is reported before one of the parse, as in one pass.
        QByteArray copy;
        std::optional<std::jthread> checker;
        if (threads_ > 1 && data_.size() >= worthSharing) {
            copy = QByteArray(data_.constData(), data_.size());
            checker.emplace([&] {
                try {
                    checkBytes(copy);
                } catch (...) {
                    bytesFailure = std::current_exception();
                }
            });
        } else {
            checkBytes(data_);
        }
        const FillingTreeBlock filling(block_.get());
        result = document_.load_buffer_inplace(data_.data(), size_t(data_.size()), parseOptions,
                                               pugi::encoding_utf8);
    }
    if (bytesFailure)
        std::rethrow_exception(bytesFailure);
    if (!result) {
        const size_t at = size_t(std::max<ptrdiff_t>(result.offset, 0));
        const int line = lineOfOffset(at);
        fail(QStringLiteral("%1 (line %2, column %3)")
                 .arg(QString::fromLatin1(result.description()))
                 .arg(line)
                 .arg(columnOfOffset(at)),
             line);
    }
    checkTree();
}

XmlDocument::~XmlDocument() = default;

void XmlDocument::fail(const QString& why, int line) const {
    throw FrameloError(QStringLiteral("%1 is not a valid XML file: %2").arg(what_, why), file_,
                       line);
}

namespace {

// Whether the eight bytes at `p` hold neither a control character nor 0xEF
// (the first byte of U+FFFE and U+FFFF), so that a scan for either may pass
// over them at once. A byte below 0x20 borrows into its high bit in w - 0x20
// while its own high bit is clear; a byte equal to 0xEF does the same in the
// word xor 0xEF minus one (the test says exactly whether any byte does).
bool isPlainWord(const unsigned char* p) {
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highs = 0x8080808080808080u;
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const uint64_t control = (w - ones * 0x20) & ~w & highs;
    const uint64_t x = w ^ (ones * 0xEF);
    const uint64_t ef = (x - ones) & ~x & highs;
    return (control | ef) == 0;
}

} // namespace

// Valid UTF-8 and no character XML forbids, and where every line starts, in
// `bytes`: the file's bytes or a copy of them.
void XmlDocument::checkBytes(const QByteArray& bytes) {
    if (!QByteArrayView(bytes).isValidUtf8()) {
        const size_t at = firstInvalidUtf8(bytes);
        indexLines(bytes);
        fail(QStringLiteral("the file is not valid UTF-8 (line %1, column %2)")
                 .arg(lineOfOffset(at))
                 .arg(columnOfOffset(at, bytes)),
             lineOfOffset(at));
    }
    indexLines(bytes);
}

// One pass over the bytes: where every line starts (so that the line of a
// node can be told after the parser has written into the buffer), and no
// character that XML 1.0 forbids anywhere.
void XmlDocument::indexLines(const QByteArray& bytes) {
    lineStarts_.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    for (size_t i = 0; i < n; ++i) {
        while (i + 8 <= n && isPlainWord(p + i))
            i += 8;
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c >= 0x20) {
            // U+FFFE and U+FFFF are no characters.
            if (c == 0xEF && i + 2 < n && p[i + 1] == 0xBF &&
                (p[i + 2] == 0xBE || p[i + 2] == 0xBF))
                fail(QStringLiteral("a character XML does not allow (line %1, column %2)")
                         .arg(lineStarts_.size() + 1)
                         .arg(columnOfOffset(i, bytes)),
                     int(lineStarts_.size() + 1));
            continue;
        }
        if (c == '\n') {
            lineStarts_.push_back(uint32_t(i + 1));
        } else if (c == '\r') {
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
            lineStarts_.push_back(uint32_t(i + 1));
        } else if (c != '\t') {
            fail(QStringLiteral("a character XML does not allow (line %1, column %2)")
                     .arg(lineStarts_.size() + 1)
                     .arg(columnOfOffset(i, bytes)),
                 int(lineStarts_.size() + 1));
        }
    }
}

int XmlDocument::lineOfOffset(size_t offset) const {
    return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), uint32_t(offset)) -
               lineStarts_.begin()) +
           1;
}

int XmlDocument::columnOfOffset(size_t offset) const {
    return columnOfOffset(offset, data_);
}

int XmlDocument::columnOfOffset(size_t offset, const QByteArray& bytes) const {
    const int line = lineOfOffset(offset);
    size_t start = line > 1 ? lineStarts_[size_t(line - 2)] : 0;
    int column = 1;
    // Characters, not bytes: continuation bytes do not count.
    for (; start < offset && start < size_t(bytes.size()); ++start)
        if ((static_cast<unsigned char>(bytes[qsizetype(start)]) & 0xC0) != 0x80)
            ++column;
    return column;
}

int64_t XmlDocument::offsetOf(const char* p) const {
    const char* begin = data_.constData();
    if (p < begin || p >= begin + data_.size())
        return -1;
    return p - begin;
}

int XmlDocument::lineOf(pugi::xml_node node) const {
    switch (node.type()) {
    case pugi::node_element:
    case pugi::node_pi: {
        const int64_t at = offsetOf(node.name());
        return at < 0 ? 0 : lineOfOffset(size_t(at));
    }
    default: {
        const char* value = node.value();
        const int64_t at = offsetOf(value);
        if (at < 0)
            return 0;
        // Text starts where its first character that is not white space stands.
        int line = lineOfOffset(size_t(at));
        if (node.type() == pugi::node_pcdata)
            for (const char* c = value; *c == ' ' || *c == '\t' || *c == '\n'; ++c)
                line += *c == '\n';
        return line;
    }
    }
}

void XmlDocument::checkTree() {
    // The document's own children: one element, white space, comments and
    // processing instructions.
    pugi::xml_node root;
    for (pugi::xml_node n = document_.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_element:
            if (root)
                fail(QStringLiteral("a second document element on line %1").arg(lineOf(n)),
                     lineOf(n));
            root = n;
            break;
        case pugi::node_doctype:
            fail(QStringLiteral("document type declarations are not allowed (line %1)")
                     .arg(lineOf(n)),
                 lineOf(n));
        case pugi::node_pcdata:
        case pugi::node_cdata:
            if (n.type() == pugi::node_cdata || !isBlank(n.value()))
                fail(QStringLiteral("text outside the document element on line %1").arg(lineOf(n)),
                     lineOf(n));
            break;
        default:
            break;
        }
    }
    if (!root)
        fail(QStringLiteral("there is no document element"), 0);
    root_ = root;

    // The document element's own start tag, then its children in runs, each
    // on a thread of its own where the file is large: a failure is the
    // first in document order, as one pass finds it.
    std::vector<const char*> names;
    checkNode(root, names);
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        children.push_back(child);
    const size_t runs =
        data_.size() < worthSharing ? 1 : std::min(size_t(threads_), children.size());
    if (runs <= 1) {
        checkChildren(children.data(), children.data() + children.size());
        return;
    }
    std::vector<std::exception_ptr> failures(runs);
    {
        std::vector<std::jthread> helpers;
        for (size_t run = 0; run < runs; ++run) {
            pugi::xml_node* first = children.data() + children.size() * run / runs;
            pugi::xml_node* end = children.data() + children.size() * (run + 1) / runs;
            const auto check = [this, first, end, &failure = failures[run]] {
                try {
                    checkChildren(first, end);
                } catch (...) {
                    failure = std::current_exception();
                }
            };
            if (run + 1 < runs)
                helpers.emplace_back(check);
            else
                check();
        }
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void XmlDocument::checkChildren(const pugi::xml_node* first, const pugi::xml_node* end) const {
    std::vector<const char*> names;
    for (; first != end; ++first)
        for (pugi::xml_node n = *first; n; n = nextInTree(n, *first))
            checkNode(n, names);
}

// One node: its references, '<' in attribute values, "]]>" in text, and
// duplicate attribute names. `names` is room for the attribute names.
void XmlDocument::checkNode(pugi::xml_node n, std::vector<const char*>& names) const {
    const auto checkValue = [&](const char* s, bool attribute, pugi::xml_node owner) {
        // Most values hold none of the characters looked at: one search
        // tells it.
        const char* c = std::strpbrk(s, attribute ? "&<" : "&]");
        if (!c)
            return;
        for (; *c; ++c) {
            if (*c == '&') {
                uint32_t character = 0;
                if (readReference(c, character) == 0) {
                    const char* end = c + 1;
                    while (*end && *end != ';' && end - c < 40)
                        ++end;
                    const int line = attribute ? lineOf(owner) : lineOfOffset(size_t(offsetOf(c)));
                    fail(QStringLiteral("unresolved entity \"%1\" (line %2)")
                             .arg(QString::fromUtf8(c + 1, end - c - 1))
                             .arg(line),
                         line);
                }
            } else if (attribute && *c == '<') {
                fail(
                    QStringLiteral("'<' in the value of an attribute (line %1)").arg(lineOf(owner)),
                    lineOf(owner));
            } else if (!attribute && *c == ']' && c[1] == ']' && c[2] == '>') {
                const int line = lineOfOffset(size_t(offsetOf(c)));
                fail(QStringLiteral("\"]]>\" in text (line %1)").arg(line), line);
            }
        }
    };

    if (n.type() == pugi::node_pcdata) {
        checkValue(n.value(), false, n);
        return;
    }
    if (n.type() != pugi::node_element)
        return;
    names.clear();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        names.push_back(a.name());
        checkValue(a.value(), true, n);
    }
    checkValue(n.value(), false, n);
    const auto twice = [&](const char* name) {
        fail(QStringLiteral("the attribute \"%1\" is given twice (line %2)")
                 .arg(QString::fromUtf8(name))
                 .arg(lineOf(n)),
             lineOf(n));
    };
    // Duplicate names: among a few, any two equal; among many, next to each
    // other once sorted.
    if (names.size() <= 8) {
        for (size_t i = 1; i < names.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (std::strcmp(names[i], names[j]) == 0)
                    twice(names[i]);
        return;
    }
    sortFew(names, attributeNameLess);
    for (size_t i = 1; i < names.size(); ++i)
        if (std::strcmp(names[i - 1], names[i]) == 0)
            twice(names[i]);
}

QString XmlDocument::text(pugi::xml_node element) {
    const pugi::xml_node first = element.first_child();
    // The usual case, a single run of text, kept in the element itself.
    if (!first)
        return resolved(element.value());
    QString out = resolved(element.value());
    for (pugi::xml_node n = first; n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_element)
            out += resolved(n.value());
        else if (n.type() == pugi::node_cdata)
            out += QString::fromUtf8(n.value());
        n = nextInTree(n, element);
    }
    return out;
}

QString XmlDocument::value(pugi::xml_attribute attribute) {
    return resolved(attribute.value());
}

void XmlDocument::sortedAttributes(pugi::xml_node element, std::vector<pugi::xml_attribute>& out) {
    out.clear();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        out.push_back(a);
    sortFew(out, [](const pugi::xml_attribute& a, const pugi::xml_attribute& b) {
        return attributeNameLess(a.name(), b.name());
    });
}
