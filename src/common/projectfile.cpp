/*
 * Reads and writes the project file. LoadProject parses the XML, checks projectInfo, confirms that
 * both pack files sit in the project's folder and loads the pack through the hooks. It then builds
 * each animation and its frames, dropping frames whose sprite the pack lacks and resetting stop
 * frames that point past the last frame. projectDocument writes the same layout back, and
 * SaveProject replaces the file and marks the project saved only once the write has succeeded.
 */
#include "projectfile.h"

#include "frameloerror.h"
#include "fileio.h"
#include "packsnapshot.h"
#include "texturepack.h"
#include "xmltext.h"
#include "xmltree.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

FrameloError invalidProject(const QString& fileName, const QString& why) {
    return FrameloError(QStringLiteral("Invalid project file \"%1\": %2").arg(fileName, why));
}

FrameloError invalidInteger(const QString& text) {
    return FrameloError(QStringLiteral("\"%1\" is an invalid integer").arg(text));
}

// Digits with an optional sign, nothing else: the only way the format writes
// integers.
int32_t parseDecimal(const QString& text) {
    // Example: "-2147483648" reaches 2147483648, which is within the negative limit, and returns
    // the smallest int32_t. "2147483648" exceeds the positive limit and throws, as do "", "+" and
    // " 5".
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        throw invalidInteger(text);
    const int64_t limit = negative ? int64_t(std::numeric_limits<int32_t>::max()) + 1
                                   : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            throw invalidInteger(text);
        value = value * 10 + (c - '0');
        // Checking after every digit keeps the value at most one digit beyond the limit, far
        // within int64_t.
        if (value > limit)
            throw invalidInteger(text);
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// A number (non-zero is true) or the words true and false in any letter case.
bool parseBoolean(const QString& raw) {
    // Examples: " 007 " is true, "-0" is false and "TRUE" is true. "2x" and a lone "+" fall
    // through to the word comparisons and throw.
    const QString text = raw.trimmed();
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (i < text.size()) {
        bool number = true;
        bool nonZero = false;
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9') {
                number = false;
                break;
            }
            nonZero = nonZero || c != u'0';
        }
        if (number)
            return nonZero;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // The message quotes the raw text as given, before trimming.
    throw FrameloError(QStringLiteral("\"%1\" is an invalid Boolean value").arg(raw));
}

// A pack file named by a project must be a plain file name: a folder part
// (either separator), "." or ".." could make a project read outside its folder.
bool isPlainFileName(const QString& name) {
    return !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// This is only called for nodes that are not elements, so any kind other than a comment or a
// processing instruction is described as text.
QString describeNode(const XmlTree::Node& node) {
    switch (node.kind) {
    case XmlTree::Kind::Comment:
        return QStringLiteral("a comment");
    case XmlTree::Kind::ProcessingInstruction:
        return QStringLiteral("a processing instruction");
    default:
        return QStringLiteral("text");
    }
}

// This takes the first child element of that name. A missing element throws, and so does one whose
// text content is empty, with its line in the message.
QString requiredText(const XmlTree& tree, int projectInfo, const QString& element,
                     const QString& fileName) {
    const int node = tree.firstChildElement(projectInfo, element);
    if (node < 0)
        throw invalidProject(fileName,
                             QStringLiteral("projectInfo has no %1 element").arg(element));
    QString text = tree.textContent(node);
    if (text.isEmpty())
        throw invalidProject(
            fileName,
            QStringLiteral("%1 on line %2 is empty").arg(element).arg(tree.node(node).line));
    return text;
}

// The animations and frames are taken from a node and each following sibling,
// whatever their names; anything that is not an element there is an error.
void requireElement(const XmlTree& tree, int node, const QString& expected,
                    const QString& fileName) {
    const XmlTree::Node& n = tree.node(node);
    if (n.kind != XmlTree::Kind::Element)
        throw invalidProject(fileName, QStringLiteral("%1 on line %2 among the %3 elements")
                                           .arg(describeNode(n))
                                           .arg(n.line)
                                           .arg(expected));
}

void requireAttributes(const XmlTree& tree, int node, int count, const QString& fileName) {
    const XmlTree::Node& n = tree.node(node);
    // This is a minimum only: extra attributes are accepted, and callers read attributes by
    // position.
    if (n.attributeCount < count)
        throw invalidProject(
            fileName, QStringLiteral("the %1 element on line %2 has %3 attributes, %4 expected")
                          .arg(n.name)
                          .arg(n.line)
                          .arg(n.attributeCount)
                          .arg(count));
}

void readFrames(const XmlTree& tree, int anim, tAnimInfo& animation, const QString& animName,
                Project& project, const SpriteNameIndex& index, LoadReport* report,
                const QString& fileName) {
    // This starts at the first FRAME child and continues through every later sibling via nextNode.
    for (int node = tree.firstChildElement(anim, u"FRAME"); node >= 0; node = tree.nextNode(node)) {
        requireElement(tree, node, QStringLiteral("FRAME"), fileName);
        const QString name = tree.textContent(node);
        const int sprite = index.find(name);
        // The sprite is looked up before the attributes are checked, so a dropped frame's
        // attributes are never read or validated.
        if (sprite < 0) {
            if (report) {
                report->droppedFrames
                    << QStringLiteral("frame \"%1\" of animation \"%2\" dropped: no such sprite")
                           .arg(name, animName);
                report->removed.add(animName, name);
            }
            continue;
        }
        requireAttributes(tree, node, 2, fileName);
        // Any non-zero value sets the flip, so 2 and -1 both count as true.
        const bool flipX = parseDecimal(tree.attribute(node, 0)) != 0;
        const bool flipY = parseDecimal(tree.attribute(node, 1)) != 0;
        // NextFrameId advances only for frames that are kept.
        auto frame = makeFrame(*project.Sprites.object(sprite), project.AnimProject.NextFrameId++);
        frame->FlipX = flipX;
        frame->FlipY = flipY;
        // The list text keeps the full name; only SpriteName is shortened.
        frame->SpriteName = cutName(name, MaxSpriteNameLength);
        animation.Frames.append(name, std::move(frame));
    }
}

} // namespace

void CoreLoadHooks::setSortAnimations(bool sorted) {
    project_.Animations.setSorted(sorted);
}

// The pack is read into a snapshot before startNewProject runs, so the project is reset only once
// the read has returned.
void CoreLoadHooks::loadTexturePack(const QString& imagePath) {
    TexturePackSnapshot pack = readTexturePack(imagePath);
    project_.AnimProject.IsSaved = true;
    startNewProject(project_);
    applyTexturePack(project_, std::move(pack));
}

tOpenProject LoadProject(const QString& fileName, Project& project, ProjectLoadHooks& hooks,
                         LoadReport* report) {
    const QByteArray data = readFileBytes(fileName);

    const XmlTree tree(data, QStringLiteral("The project file \"%1\"").arg(fileName));
    const int root = tree.root();

    const int projectInfo = tree.firstChildElement(root, u"projectInfo");
    if (projectInfo < 0)
        throw invalidProject(fileName, QStringLiteral("there is no projectInfo element"));
    const QString gfxFile = requiredText(tree, projectInfo, QStringLiteral("gfx_file"), fileName);
    const QString defFile = requiredText(tree, projectInfo, QStringLiteral("def_file"), fileName);

    const int sortNode = tree.firstChildElement(projectInfo, u"sort_animations");
    // A missing sort_animations element counts as true.
    hooks.setSortAnimations(sortNode < 0 || parseBoolean(tree.textContent(sortNode)));

    tOpenProject result;
    // This is the project's absolute folder with a trailing slash, so pack file names can be
    // appended directly.
    result.PackPath = QFileInfo(fileName).absolutePath();
    if (!result.PackPath.endsWith(u'/'))
        result.PackPath += u'/';
    result.DefFile = defFile;
    result.GfxFile = gfxFile;
    // ErrorCode 1 returns before the pack is loaded or any animation is read; only
    // setSortAnimations has run by then.
    if (!packIsInFolder(result.PackPath, gfxFile, defFile)) {
        result.ErrorCode = 1;
        return result;
    }
    result.ErrorCode = 0;
    hooks.loadTexturePack(result.PackPath + gfxFile);

    // Built once: one hash look-up per frame, the first sprite of a name wins.
    const SpriteNameIndex index(project.Sprites, SpriteNameIndex::Match::First);
    for (int node = tree.firstChildElement(root, u"ANIM"); node >= 0; node = tree.nextNode(node)) {
        requireElement(tree, node, QStringLiteral("ANIM"), fileName);
        requireAttributes(tree, node, 5, fileName);
        auto animation = std::make_unique<tAnimInfo>();
        // Attributes are taken by position: loop, name, speed, exclude-stop flag and stop frame.
        animation->Loop = parseDecimal(tree.attribute(node, 0)) != 0;
        animation->Name = cutName(tree.attribute(node, 1), MaxAnimNameLength);
        animation->Speed = parseDecimal(tree.attribute(node, 2));
        animation->ExcludeStopFrame = parseDecimal(tree.attribute(node, 3)) != 0;
        animation->StopOnFrame = parseDecimal(tree.attribute(node, 4));
        // The reference is taken before the unique_ptr is moved into the list; the object itself
        // stays where it is.
        tAnimInfo& anim = *animation;
        const QString name = anim.Name;
        project.Animations.add(name, std::move(animation));

        readFrames(tree, node, anim, name, project, index, report, fileName);

        // Example: with three frames, a stop frame of 5 exceeds 2 and is reset with a report. With
        // no frames, even 0 exceeds -1.
        if (anim.StopOnFrame > anim.Frames.count() - 1) {
            if (report)
                report->stopFramesReset
                    << QStringLiteral("stop frame %1 of animation \"%2\" reset: beyond "
                                      "the last frame")
                           .arg(anim.StopOnFrame)
                           .arg(name);
            anim.StopOnFrame = -1;
            anim.ExcludeStopFrame = false;
        }
        if (anim.StopOnFrame < 0) {
            // Any negative position means "none"; keep the one value the
            // editing commands know.
            anim.StopOnFrame = -1;
            anim.ExcludeStopFrame = false;
        }
    }
    return result;
}

QByteArray projectDocument(const AnimationList& animations, const QString& gfxFile,
                           const QString& defFile, bool sortAnimations) {
    // Both file names are checked before any output is built.
    requireXmlSafe(gfxFile);
    requireXmlSafe(defFile);
    qsizetype frameCount = 0;
    for (int a = 0; a < animations.count(); ++a)
        frameCount += animations.object(a)->Frames.count();
    QString out;
    // This is a size estimate to limit reallocations; the string grows past it if needed.
    out.reserve(frameCount * 64 + animations.count() * 128 + 512);
    out += QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<BrevoFrameloProject>\n"
                         "  <projectInfo version=\"1.00\">\n"
                         "    <gfx_file>");
    appendXmlText(out, gfxFile);
    out += QLatin1String("</gfx_file>\n    <def_file>");
    appendXmlText(out, defFile);
    out += QLatin1String("</def_file>\n    <sort_animations>");
    out += xmlBoolean(sortAnimations);
    out += QLatin1String("</sort_animations>\n  </projectInfo>\n");
    for (int a = 0; a < animations.count(); ++a) {
        const tAnimInfo& anim = *animations.object(a);
        // The stop frame is written as stored, counting from zero.
        appendAnimStart(out, animations.text(a), anim, anim.StopOnFrame);
        if (anim.Frames.isEmpty()) {
            // This finishes the tag that appendAnimStart began, with its closing quote, so an
            // animation without frames becomes an empty element.
            out += QLatin1String("\"/>\n");
            continue;
        }
        out += QLatin1String("\">\n");
        for (int f = 0; f < anim.Frames.count(); ++f) {
            requireXmlSafe(anim.Frames.text(f));
            appendFrameStart(out, *anim.Frames.object(f));
            // The frame's list text is written, not its shortened SpriteName.
            appendXmlText(out, anim.Frames.text(f));
            out += QLatin1String("</FRAME>\n");
        }
        out += QLatin1String("  </ANIM>\n");
    }
    out += QLatin1String("</BrevoFrameloProject>\n");
    return out.toUtf8();
}

void SaveProject(const QString& fileName, Project& project, const QString& gfxFile,
                 const QString& defFile, bool sortAnimations) {
    writeFileAtomically(fileName,
                        projectDocument(project.Animations, gfxFile, defFile, sortAnimations));
    // These lines are reached only when writeFileAtomically has not thrown, so a failed save
    // leaves the file name and the saved flag unchanged.
    project.AnimProject.FileName = fileName;
    project.AnimProject.IsSaved = true;
}

bool packIsInFolder(const QString& folder, const QString& gfxFile, const QString& defFile) {
    const QDir dir(folder);
    // Both names must be plain names of regular files; a folder with either name fails isFile.
    return isPlainFileName(gfxFile) && isPlainFileName(defFile) &&
           QFileInfo(dir.filePath(gfxFile)).isFile() && QFileInfo(dir.filePath(defFile)).isFile();
}
