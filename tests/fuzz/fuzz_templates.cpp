// The naming-templates script: what parseTemplates keeps is always a usable
// entry, the tree holds exactly the names after the first header, and the
// editor's save gives back the very lines it read.

#include "formats/templates.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::writeScratch(QStringLiteral("brevo_framelo_templates.txt"),
                                            fuzz::inputBytes(data, size));

    bool exists = false;
    const QStringList parsed = parseTemplates(path, &exists);
    FUZZ_CHECK(exists, "an existing script counted as missing");
    const QStringList lines = readTemplatesScriptLines(path);
    FUZZ_CHECK(parsed.size() <= lines.size(), "more entries than lines");

    qsizetype names = 0;
    qsizetype headers = 0;
    bool inTemplate = false;
    for (const QString& entry : parsed) {
        FUZZ_CHECK(!entry.isEmpty(), "an empty entry");
        FUZZ_CHECK(entry.front().unicode() > 32 && entry.back().unicode() > 32,
                   QStringLiteral("entry \"%1\" is not trimmed").arg(entry));
        FUZZ_CHECK(!entry.contains(u' '), QStringLiteral("entry \"%1\" holds a space").arg(entry));
        FUZZ_CHECK(!entry.startsWith(QLatin1String("//")),
                   QStringLiteral("entry \"%1\" is a comment").arg(entry));
        if (entry.startsWith(u'+')) {
            ++headers;
            inTemplate = true;
        } else if (inTemplate) {
            ++names;
        }
    }

    const QList<TemplateNode> tree = buildTemplateTree(parsed);
    FUZZ_CHECK(tree.size() == headers, "a template lost or made up");
    qsizetype inTree = 0;
    for (const TemplateNode& node : tree)
        inTree += node.animations.size();
    FUZZ_CHECK(inTree == names, "an animation name lost or made up");

    // The editor writes the lines it shows; reading them back must give the
    // same lines, so that saving an unchanged script changes nothing.
    const QString saved = fuzz::scratchPath(QStringLiteral("saved_templates.txt"));
    writeTemplatesScript(saved, lines);
    FUZZ_CHECK(readTemplatesScriptLines(saved) == lines, "saving the script changed its lines");
    FUZZ_CHECK(parseTemplates(saved) == parsed, "saving the script changed what it means");
    return 0;
}
