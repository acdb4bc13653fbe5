#include "xmltext.h"

#include "frameloerror.h"

#include <charconv>

namespace {

// The reference written for `c`, or nullptr where `c` stands as it is.
// Character data leaves quotes, tabs and line feeds alone; an attribute value
// needs them as references too.
const char* referenceFor(char16_t c, bool inAttribute) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '\r':
        return "&#13;";
    case '"':
        return inAttribute ? "&quot;" : nullptr;
    case '\t':
        return inAttribute ? "&#9;" : nullptr;
    case '\n':
        return inAttribute ? "&#10;" : nullptr;
    default:
        return nullptr;
    }
}

// UTF-8 of one character: `c`, or the pair it starts with `next`. A lone
// surrogate (which requireXmlSafe refuses) is written as U+FFFD. Returns the
// UTF-16 units used.
int appendUtf8(QByteArray& out, char16_t c, const char16_t* next, const char16_t* end) {
    char bytes[4];
    int length = 0;
    int used = 1;
    char32_t code = c;
    if (QChar::isHighSurrogate(c) && next < end && QChar::isLowSurrogate(*next)) {
        code = QChar::surrogateToUcs4(c, *next);
        used = 2;
    } else if (QChar::isSurrogate(c)) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        bytes[length++] = char(code);
    } else if (code < 0x800) {
        bytes[length++] = char(0xC0 | (code >> 6));
        bytes[length++] = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[length++] = char(0xE0 | (code >> 12));
        bytes[length++] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[length++] = char(0x80 | (code & 0x3F));
    } else {
        bytes[length++] = char(0xF0 | (code >> 18));
        bytes[length++] = char(0x80 | ((code >> 12) & 0x3F));
        bytes[length++] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[length++] = char(0x80 | (code & 0x3F));
    }
    out.append(bytes, length);
    return used;
}

void appendEscaped(QByteArray& out, const QString& value, bool inAttribute) {
    const auto* p = reinterpret_cast<const char16_t*>(value.constData());
    const char16_t* const end = p + value.size();
    while (p < end) {
        const char16_t c = *p;
        if (const char* reference = referenceFor(c, inAttribute)) {
            out += QByteArrayView(reference);
            ++p;
        } else if (c < 0x80) {
            out += char(c);
            ++p;
        } else {
            p += appendUtf8(out, c, p + 1, end);
        }
    }
}

} // namespace

void appendXmlAttribute(QByteArray& out, const QString& value) {
    appendEscaped(out, value, true);
}

void appendXmlText(QByteArray& out, const QString& text) {
    appendEscaped(out, text, false);
}

bool isXmlSafe(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20) {
            if (c != '\t' && c != '\n' && c != '\r')
                return false;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
    }
    return true;
}

void requireXmlSafe(const QString& text) {
    if (isXmlSafe(text))
        return;
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE ? QChar(u'?') : c;
    throw FrameloError(
        QStringLiteral("The name \"%1\" holds a character that cannot be written to an XML file")
            .arg(shown));
}

QByteArrayView xmlBoolean(bool value) {
    return value ? QByteArrayView("-1") : QByteArrayView("0");
}

void appendNumber(QByteArray& out, int64_t value) {
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr - digits);
}

void appendAnimStart(QByteArray& out, const QString& name, const tAnimInfo& anim, int stopOnFrame) {
    requireXmlSafe(name);
    out += "  <ANIM loop=\"";
    out += xmlBoolean(anim.Loop);
    out += "\" name=\"";
    appendXmlAttribute(out, name);
    out += "\" speed=\"";
    appendNumber(out, anim.Speed);
    out += "\" exclude=\"";
    out += xmlBoolean(anim.ExcludeStopFrame);
    out += "\" stoponframe=\"";
    appendNumber(out, stopOnFrame);
}

void appendFrameStart(QByteArray& out, const tspriteInfo& frame) {
    // Written for every frame of both files: one append of the whole tag.
    static constexpr QByteArrayView starts[2][2] = {
        {"    <FRAME XFLIP=\"0\" YFLIP=\"0\">", "    <FRAME XFLIP=\"0\" YFLIP=\"-1\">"},
        {"    <FRAME XFLIP=\"-1\" YFLIP=\"0\">", "    <FRAME XFLIP=\"-1\" YFLIP=\"-1\">"}};
    out += starts[frame.FlipX][frame.FlipY];
}
