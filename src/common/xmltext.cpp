#include "xmltext.h"

#include "frameloerror.h"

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

void appendEscaped(QString& out, const QString& value, bool inAttribute) {
    for (const QChar c : value) {
        if (const char* reference = referenceFor(c.unicode(), inAttribute))
            out += QLatin1String(reference);
        else
            out += c;
    }
}

} // namespace

void appendXmlAttribute(QString& out, const QString& value) {
    appendEscaped(out, value, true);
}

void appendXmlText(QString& out, const QString& text) {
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

QLatin1String xmlBoolean(bool value) {
    return value ? QLatin1String("-1") : QLatin1String("0");
}

void appendAnimStart(QString& out, const QString& name, const tAnimInfo& anim, int stopOnFrame) {
    requireXmlSafe(name);
    out += QLatin1String("  <ANIM loop=\"");
    out += xmlBoolean(anim.Loop);
    out += QLatin1String("\" name=\"");
    appendXmlAttribute(out, name);
    out += QLatin1String("\" speed=\"");
    out += QString::number(anim.Speed);
    out += QLatin1String("\" exclude=\"");
    out += xmlBoolean(anim.ExcludeStopFrame);
    out += QLatin1String("\" stoponframe=\"");
    out += QString::number(stopOnFrame);
}

void appendFrameStart(QString& out, const tspriteInfo& frame) {
    out += QLatin1String("    <FRAME XFLIP=\"");
    out += xmlBoolean(frame.FlipX);
    out += QLatin1String("\" YFLIP=\"");
    out += xmlBoolean(frame.FlipY);
    out += QLatin1String("\">");
}
