// The published file of any project that opens: well-formed XML (read here
// by Qt's own stream reader, not by anything of ours) that says exactly what
// the project holds: each frame name once in order of first use, one ANIM per
// animation with frames, and frame numbers that name the right frame. The
// frames read as framelo's publish reads them give the same bytes.

#include "formats/publish.h"
#include "fuzzsupport.h"

#include <QHash>
#include <QXmlStreamReader>

namespace {

struct PublishedAnim {
    QStringList attributes;    // names and values, in file order
    QList<QStringList> frames; // XFLIP, YFLIP, text
};

struct Published {
    QString root;
    QString version;
    QStringList frameNames;
    QList<PublishedAnim> anims;
};

QStringList attributesOf(const QXmlStreamReader& xml) {
    QStringList all;
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        all << attribute.name().toString() << attribute.value().toString();
    return all;
}

// Reads the file; false with the reader's message when it is not well-formed.
bool readPublished(const QByteArray& bytes, Published& out, QString& error) {
    QXmlStreamReader xml(bytes);
    int depth = 0;
    QStringList path;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            error = QStringLiteral("a document type declaration");
            return false;
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QString name = xml.name().toString();
            path << name;
            if (depth == 1) {
                out.root = name;
                out.version = xml.attributes().value(QLatin1String("v")).toString();
            } else if (path == QStringList{out.root, QStringLiteral("USEDFRAMES"),
                                           QStringLiteral("FRAMENAME")}) {
                out.frameNames << xml.readElementText();
                path.removeLast();
                --depth;
            } else if (depth == 2 && name == QLatin1String("ANIM")) {
                out.anims.append({attributesOf(xml), {}});
            } else if (depth == 3 && path.at(1) == QLatin1String("ANIM")) {
                QStringList frame = attributesOf(xml);
                frame << xml.readElementText();
                out.anims.last().frames << frame;
                path.removeLast();
                --depth;
            } else if (depth != 2 || name != QLatin1String("USEDFRAMES")) {
                error = QStringLiteral("an unexpected element ") + path.join(u'/');
                return false;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            path.removeLast();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        error = xml.errorString();
        return false;
    }
    return true;
}

QString flag(bool value) {
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Project project;
    PackLocation opened;
    const QString input = fuzz::writeProjectInput(fuzz::inputBytes(data, size));
    LoadReport report;
    QString error;
    const bool loaded = fuzz::loadProject(input, project, opened, &report, &error);

    // Read for publishing only: the same outcome, the same report, and
    // (below) the same file.
    Project read;
    PackLocation readOpened;
    PublishFrames frames;
    LoadReport readReport;
    QString readError;
    CoreLoadHooks hooks(read, TextureReading::HeaderOnly, &frames);
    bool readLoaded = false;
    try {
        readOpened = readProjectFile(input, read, hooks, &readReport);
        readLoaded = readOpened.ErrorCode == 0;
    } catch (const FrameloError& e) {
        readError = e.text();
    }
    FUZZ_CHECK(readLoaded == loaded && readError == error,
               QStringLiteral("read for publishing: \"%1\", for the editor: \"%2\"")
                   .arg(readError, error));
    FUZZ_CHECK(readReport.text() == report.text() &&
                   readReport.stopFramesReset == report.stopFramesReset,
               "read for publishing, the load reports other changes");
    if (!loaded)
        return 0;

    const QString path = fuzz::scratchPath(QStringLiteral("published.bfa"));
    try {
        publishAnimations(path, project.Animations);
    } catch (const FrameloError& e) {
        FUZZ_CHECK(false, QStringLiteral("a project that opened cannot be published: ") + e.text());
    }
    const QByteArray bytes = fuzz::readScratch(path);
    FUZZ_CHECK(publishedDocument(read.Animations, frames) == bytes,
               "the frames read for publishing give another file");
    FUZZ_CHECK(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"),
               "the declaration is not the first line");

    Published published;
    QString notWellFormed;
    FUZZ_CHECK(readPublished(bytes, published, notWellFormed),
               QStringLiteral("the published file is not well-formed: ") + notWellFormed);
    FUZZ_CHECK(published.root == QLatin1String("BREVOFRAMELO") &&
                   published.version == QLatin1String("100"),
               "wrong document element");

    // What the file must say, from the project.
    QStringList frameNames;
    QHash<QString, int> numbers;
    const AnimationList& animations = project.Animations;
    for (int a = 0; a < animations.count(); ++a) {
        const FrameList& frames = animations.object(a)->Frames;
        for (int f = 0; f < frames.count(); ++f) {
            if (!numbers.contains(frames.text(f))) {
                frameNames << frames.text(f);
                numbers.insert(frames.text(f), static_cast<int>(frameNames.size()));
            }
        }
    }
    FUZZ_CHECK(published.frameNames == frameNames, "USEDFRAMES differs from the frames used");

    qsizetype next = 0;
    for (int a = 0; a < animations.count(); ++a) {
        const Animation& anim = *animations.object(a);
        if (anim.Frames.isEmpty())
            continue;
        FUZZ_CHECK(next < published.anims.size(), "an animation with frames is missing");
        const PublishedAnim& out = published.anims.at(next++);
        const QStringList attributes = {
            QStringLiteral("loop"),
            flag(anim.Loop),
            QStringLiteral("name"),
            animations.text(a),
            QStringLiteral("speed"),
            QString::number(anim.Speed),
            QStringLiteral("exclude"),
            flag(anim.ExcludeStopFrame),
            QStringLiteral("stoponframe"),
            QString::number(anim.StopOnFrame < 0 ? -1 : anim.StopOnFrame + 1)};
        FUZZ_CHECK(out.attributes == attributes,
                   QStringLiteral("ANIM says %1, the project %2")
                       .arg(out.attributes.join(u' '), attributes.join(u' ')));
        FUZZ_CHECK(out.frames.size() == anim.Frames.count(), "frames lost or made up");
        for (int f = 0; f < anim.Frames.count(); ++f) {
            const Frame& frame = *anim.Frames.object(f);
            const QStringList expected = {QStringLiteral("XFLIP"), flag(frame.FlipX),
                                          QStringLiteral("YFLIP"), flag(frame.FlipY),
                                          QString::number(numbers.value(anim.Frames.text(f)))};
            FUZZ_CHECK(out.frames.at(f) == expected,
                       QStringLiteral("FRAME says %1, the project %2")
                           .arg(out.frames.at(f).join(u' '), expected.join(u' ')));
        }
    }
    FUZZ_CHECK(next == published.anims.size(), "an ANIM without frames in the project");
    return 0;
}
