#include "formats/templates.h"

#include "formats/texturepack.h"
#include "platform/fileio.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Blanks and every control character count as padding, not only what Unicode
// calls white space.
bool isPadding(QChar c) {
    return c.unicode() <= 32;
}

QString trimPadding(const QString& line) {
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && isPadding(line.at(first)))
        ++first;
    while (last > first && isPadding(line.at(last - 1)))
        --last;
    return line.mid(first, last - first);
}

// Only the first slash decides: a single slash there keeps the whole line,
// even a later "//", so names such as HERO/RUN survive.
QString cutComment(const QString& line) {
    const qsizetype slash = line.indexOf(u'/');
    if (slash >= 0 && slash + 1 < line.size() && line.at(slash + 1) == u'/')
        return line.left(slash);
    return line;
}

} // namespace

QStringList parseTemplates(const QString& FileName, bool* exists) {
    const bool found = templatesScriptExists(FileName);
    if (exists)
        *exists = found;
    if (!found)
        return {};
    const QStringList lines = readTemplatesScriptLines(FileName);
    QStringList result;
    for (const QString& raw : lines) {
        const QString line = cutComment(raw);
        if (line.isEmpty())
            continue;
        QString entry = trimPadding(line);
        entry.replace(u' ', u'_');
        if (!entry.isEmpty())
            result.append(entry);
    }
    return result;
}

bool templatesScriptExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QStringList readTemplatesScriptLines(const QString& path) {
    // Scripts are written by hand in any editor: LF, CR LF and CR all end a line.
    return readTextLines(path);
}

QString templatesScriptPath() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::tempPath();
    if (!home.endsWith(u'/'))
        home += u'/';
    return home + QStringLiteral("Documents/brevo_framelo_templates.txt");
}

QStringList defaultTemplatesScript() {
    const QString indent(5, u' ');
    return {
        QStringLiteral("// Brevo Framelo Templates Script"),
        QStringLiteral("// To add New Animarion template just"),
        QStringLiteral("// Use +ANIMATION TEMPLATES NAME"),
        QStringLiteral("// AFTER INSERT SIMPLY THE ANIMATIONS NAME"),
        QString(),
        QStringLiteral("// EXAMPLES"),
        QStringLiteral("+SIMPLE_PLAYER_DEMO// ANIM TEMPLATE NAME"),
        indent + QStringLiteral("PLAYER_UP\t\t\t// ANIM NAME"),
        indent + QStringLiteral("PLAYER_DOWN\t\t// ANIM NAME"),
        indent + QStringLiteral("PLAYER_LEFT\t\t// ANIM NAME"),
        indent + QStringLiteral("PLAYER_DOWM\t\t// ANIM NAME"),
        QString(),
    };
}

QList<TemplateNode> buildTemplateTree(const QStringList& parsed) {
    QList<TemplateNode> templates;
    for (const QString& entry : parsed) {
        if (entry.startsWith(u'+'))
            templates.append(TemplateNode{entry.mid(1), {}});
        else if (!templates.isEmpty())
            templates.last().animations.append(entry);
    }
    return templates;
}

void writeTemplatesScript(const QString& path, const QStringList& lines) {
    QByteArray content;
    // A reader drops one byte-order mark at the very start of the file; a
    // first line that itself starts with one gets a mark ahead of it, so the
    // line reads back as it was written.
    if (!lines.isEmpty() && lines.front().startsWith(QChar(0xFEFF)))
        content += "\xEF\xBB\xBF";
    for (const QString& line : lines) {
        content += line.toUtf8();
        content += '\n';
    }
    writeFileAtomically(path, content);
}
