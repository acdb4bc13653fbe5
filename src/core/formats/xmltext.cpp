#include "formats/xmltext.h"

#include "frameloerror.h"

#include <QStringEncoder>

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

// Appends `run` as UTF-8, straight into `out`'s buffer.
void appendUtf8(QByteArray& out, QStringView run) {
    if (run.isEmpty())
        return;
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype before = out.size();
    out.resize(before + utf8.requiredSpace(run.size()));
    char* end = utf8.appendToBuffer(out.data() + before, run);
    out.truncate(end - out.constData());
}

// Runs of characters that stand as they are go out in one piece; the
// characters XML needs written as references go out as those.
void appendEscaped(QByteArray& out, QStringView value, bool inAttribute) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (const char* reference = referenceFor(value[i].unicode(), inAttribute)) {
            appendUtf8(out, value.sliced(start, i - start));
            out += QByteArrayView(reference);
            start = i + 1;
        }
    }
    appendUtf8(out, value.sliced(start));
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

void appendAnimStart(QByteArray& out, const QString& name, const Animation& anim, int stopOnFrame) {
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

QByteArrayView frameStartTag(const Frame& frame) {
    return frameStartTag(frame.FlipX, frame.FlipY);
}

QByteArrayView frameStartTag(bool flipX, bool flipY) {
    static constexpr QByteArrayView starts[2][2] = {
        {"    <FRAME XFLIP=\"0\" YFLIP=\"0\">", "    <FRAME XFLIP=\"0\" YFLIP=\"-1\">"},
        {"    <FRAME XFLIP=\"-1\" YFLIP=\"0\">", "    <FRAME XFLIP=\"-1\" YFLIP=\"-1\">"}};
    return starts[flipX][flipY];
}

void appendFrameStart(QByteArray& out, const Frame& frame) {
    // Written for every frame of both files: one append of the whole tag.
    out += frameStartTag(frame);
}
