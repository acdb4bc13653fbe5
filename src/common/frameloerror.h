#pragma once

#include <QString>

#include <exception>
#include <string>

// The one exception type of the program: it carries the text the user sees.
// Core routines throw it; the command guard of the editor shows it and the
// headless tool prints it.
class FrameloError : public std::exception {
public:
    explicit FrameloError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

// "Unable to open file "path"" and "Unable to create file "path"": the file
// layer's two messages.
inline FrameloError unableToOpen(const QString& path) {
    return FrameloError(QStringLiteral("Unable to open file \"%1\"").arg(path));
}
inline FrameloError unableToCreate(const QString& path) {
    return FrameloError(QStringLiteral("Unable to create file \"%1\"").arg(path));
}
