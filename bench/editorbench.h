// What the benchmarks that drive the whole editor share: prompts answered
// without a dialog, and the peak memory of the process.
#pragma once

#include "promptservice.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <optional>

namespace editorbench {

// Answers the save dialogs with the paths given (none when empty) and every
// question with `answer`; a message is printed, as the benchmarks expect none.
class BenchPrompts : public PromptService {
public:
    BenchPrompts(const char* program, PromptAnswer answer) : program_(program), answer_(answer) {}

    QString saveAs;
    QString publish;

    PromptAnswer message(const QString& text, const QString&, PromptButtons buttons, PromptIcon,
                         const QString& detail, std::optional<PromptAnswer>) override {
        std::fprintf(stderr, "%s: message: %s %s\n", program_, qPrintable(text),
                     qPrintable(detail));
        return buttons == PromptButtons::Ok ? PromptAnswer::Ok : answer_;
    }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest& request) override {
        const QString& path = request.defaultSuffix == QStringLiteral(".bfa") ? publish : saveAs;
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
    std::optional<QStringList> openFilesOrFolder(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const FileDialogRequest&) override { return std::nullopt; }
    int choose(const QString&, const QString&, const QStringList&, PromptIcon,
               const QString&) override {
        return -1;
    }
    int execModal(QDialog&) override { return 2; }

private:
    const char* program_;
    PromptAnswer answer_;
};

// The peak resident memory of this process in KiB, or -1.
inline long peakKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace editorbench
