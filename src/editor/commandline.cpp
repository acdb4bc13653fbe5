#include "commandline.h"

#include "mainwindow.h"
#include "promptservice.h"

#include <QFileInfo>
#include <QTextStream>

StudioArguments parseStudioArguments(const QStringList& args) {
    StudioArguments result;
    bool optionsEnded = false;
    for (const QString& arg : args) {
        if (!optionsEnded && (arg == QLatin1String("--help") || arg == QLatin1String("-h")))
            return {StudioArguments::Action::Help, {}, {}};
        if (!optionsEnded && (arg == QLatin1String("--version") || arg == QLatin1String("-v")))
            return {StudioArguments::Action::Version, {}, {}};
        if (result.action == StudioArguments::Action::Error)
            continue; // keep looking for --help or --version
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            result = {StudioArguments::Action::Error,
                      {},
                      QStringLiteral("unknown option \"%1\"").arg(arg)};
        } else if (!result.file.isEmpty()) {
            result = {StudioArguments::Action::Error,
                      {},
                      QStringLiteral("only one file can be opened at a time")};
        } else {
            result.file = arg;
        }
    }
    return result;
}

QString studioUsage() {
    return QStringLiteral(
        "Usage: framelo-studio [FILE]\n"
        "\n"
        "Brevo Framelo Studio, the editor of sprite animations.\n"
        "\n"
        "FILE is a project (.bfp), which opens as \"Open Animation Project\" does, or a\n"
        "texture pack's definition file (.txt), which starts a new project on that pack.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this text\n"
        "  -v, --version  show the version\n"
        "\n"
        "Qt's own options (-platform, -style, ...) are accepted as well.\n");
}

QString studioVersion() {
    return QStringLiteral("framelo-studio " FRAMELO_VERSION "\n");
}

std::optional<int> answerWithoutDisplay(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    switch (parseStudioArguments(args).action) {
    case StudioArguments::Action::Help:
        QTextStream(stdout) << studioUsage();
        return 0;
    case StudioArguments::Action::Version:
        QTextStream(stdout) << studioVersion();
        return 0;
    default:
        // Errors wait until Qt has taken its own options off the line.
        return std::nullopt;
    }
}

void openCommandLineFile(MainWindow& main, const QString& path) {
    const QFileInfo info(path);
    const QString title = QStringLiteral("Error opening file...");
    if (!info.exists()) {
        main.prompts().message(QStringLiteral("The file \"%1\" does not exist.").arg(path), title,
                               PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    const QString suffix = info.suffix().toLower();
    const QString absolute = info.absoluteFilePath();
    if (info.isFile() && suffix == QLatin1String("bfp")) {
        runGuarded(main.prompts(), [&] { main.openProjectPath(absolute); });
    } else if (info.isFile() && suffix == QLatin1String("txt")) {
        runGuarded(main.prompts(), [&] { main.newProjectFromPack(absolute); });
    } else {
        main.prompts().message(
            QStringLiteral("\"%1\" is neither a Brevo Framelo project (.bfp) nor a texture "
                           "pack's definition file (.txt).")
                .arg(path),
            title, PromptButtons::Ok, PromptIcon::Error);
    }
}
