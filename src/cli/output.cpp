#include "output.h"

#include "frameloerror.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

bool asksForHelp(const QStringList& args) {
    return args.size() == 1 &&
           (args.at(0) == QLatin1String("--help") || args.at(0) == QLatin1String("-h"));
}

bool takeFormat(QStringList& args, OutputFormat& format) {
    const QString option = QStringLiteral("--format");
    for (int i = 0; i < args.size(); ++i) {
        QString value;
        if (args.at(i) == option) {
            if (i + 1 >= args.size()) {
                QTextStream(stderr) << "framelo: --format needs a value: text or json\n";
                return false;
            }
            value = args.at(i + 1);
            args.remove(i, 2);
        } else if (args.at(i).startsWith(option + QLatin1Char('='))) {
            value = args.at(i).mid(option.size() + 1);
            args.removeAt(i);
        } else {
            continue;
        }
        if (value == QLatin1String("text")) {
            format = OutputFormat::Text;
        } else if (value == QLatin1String("json")) {
            format = OutputFormat::Json;
        } else {
            QTextStream(stderr) << "framelo: unknown format \"" << value
                                << "\": use text or json\n";
            return false;
        }
        --i;
    }
    return true;
}

QByteArray jsonDocument(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray jsonErrorDocument(const FrameloError& error, QJsonObject more) {
    QJsonObject described{{QStringLiteral("message"), error.text()}};
    if (!error.file().isEmpty())
        described.insert(QStringLiteral("file"), error.file());
    if (error.line() > 0)
        described.insert(QStringLiteral("line"), error.line());
    more.insert(QStringLiteral("error"), described);
    return jsonDocument(more);
}

void writeOut(const QByteArray& bytes, std::FILE* stream) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

int finishOutput(const char* what) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "framelo: unable to write the %s\n", what);
        return 2;
    }
    return 0;
}
