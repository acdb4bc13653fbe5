#pragma once

#include <QString>

#include <exception>
#include <string>

// `text` with its control characters written as "\x1b", "\x00", ...: bytes
// of a file (a NUL, an escape sequence) put into a message or a listing must
// neither cut it short nor drive the terminal. Line breaks stay when
// `keepLineBreaks` (a message of several lines).
inline QString escapeControlCharacters(const QString& text, bool keepLineBreaks = true) {
    const auto isControl = [&](char16_t c) {
        if (keepLineBreaks && c == u'\n')
            return false;
        return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    };
    qsizetype i = 0;
    while (i < text.size() && !isControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString escaped = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (isControl(c))
            escaped += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else
            escaped += QChar(c);
    }
    return escaped;
}

// The one exception type of the program: it carries the text the user sees
// and, for a fault in a file's content, which file and line. Core routines
// throw it; the command guard of the editor shows it (the place as the
// message's detail) and the headless tool prints it as FILE:LINE: TEXT.
class FrameloError : public std::exception {
public:
    explicit FrameloError(QString text)
        : text_(escapeControlCharacters(text)), utf8_(text_.toStdString()) {}
    FrameloError(QString text, QString file, int line = 0)
        : text_(escapeControlCharacters(text)), utf8_(text_.toStdString()), file_(std::move(file)),
          line_(line) {}

    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }
    // The file whose content is at fault, or empty.
    const QString& file() const noexcept { return file_; }
    // The line of file() (from 1), or 0 when the fault has no one line.
    int line() const noexcept { return line_; }

    // Names the place of the fault, unless an inner routine already did.
    FrameloError& locate(const QString& file, int line = 0) {
        if (file_.isEmpty()) {
            file_ = file;
            line_ = line;
        }
        return *this;
    }

    // "FILE:LINE: TEXT", "FILE: TEXT" without a line, the text alone without a file.
    QString located() const {
        if (file_.isEmpty())
            return text_;
        const QString file = escapeControlCharacters(file_, false);
        if (line_ > 0)
            return QStringLiteral("%1:%2: %3").arg(file).arg(line_).arg(text_);
        return QStringLiteral("%1: %2").arg(file, text_);
    }

private:
    QString text_;
    std::string utf8_;
    QString file_;
    int line_ = 0;
};

// What a command that ran out of memory reports, in the editor and in framelo.
inline QString outOfMemoryText() {
    return QStringLiteral("Not enough memory to finish the command.");
}

// "Unable to open file "path"" and "Unable to create file "path"": the file
// layer's two messages.
inline FrameloError unableToOpen(const QString& path) {
    return FrameloError(QStringLiteral("Unable to open file \"%1\"").arg(path));
}
inline FrameloError unableToCreate(const QString& path) {
    return FrameloError(QStringLiteral("Unable to create file \"%1\"").arg(path));
}
// "Unable to open file "path": REASON", the reason being the system's ("No
// such file or directory", "Permission denied") or "not a regular file".
inline FrameloError unableToOpen(const QString& path, const QString& cause) {
    if (cause.isEmpty())
        return unableToOpen(path);
    return FrameloError(QStringLiteral("Unable to open file \"%1\": %2").arg(path, cause));
}
// The same, followed by what the system gave as the reason ("No space left on
// device", "Read-only file system", "Permission denied"): a full disk and a
// locked folder call for different remedies.
inline FrameloError unableToCreate(const QString& path, const QString& cause) {
    if (cause.isEmpty())
        return unableToCreate(path);
    return FrameloError(QStringLiteral("Unable to create file \"%1\": %2").arg(path, cause));
}
