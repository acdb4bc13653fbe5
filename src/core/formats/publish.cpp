#include "formats/publish.h"

#include "formats/texturepack.h"
#include "formats/xmltext.h"
#include "platform/fileio.h"

#include <QHash>

#include <vector>

namespace {

const QString publishCancelled = QStringLiteral("Publishing cancelled.");

void writePublished(const AnimationList& animations, const ByteSink& sink,
                    const TaskControl* control = nullptr) {
    // Frame name -> its number in USEDFRAMES: the first equal entry of the
    // table, by exact comparison, as a scan from the start would find it.
    // Each frame's number is kept in frame order for the second pass. Frames
    // of one sprite share its string, so most are found by the string's
    // address before their text is hashed.
    QHash<QString, int> numbers;
    QHash<const QChar*, int> numbersByAddress;
    std::vector<int> frameNumbers;
    QByteArray usedFrames;
    qsizetype frameCount = 0;
    for (int a = 0; a < animations.count(); ++a)
        frameCount += animations.object(a)->Frames.count();
    frameNumbers.reserve(static_cast<size_t>(frameCount));
    for (int a = 0; a < animations.count(); ++a) {
        const FrameList& frames = animations.object(a)->Frames;
        for (int f = 0; f < frames.count(); ++f) {
            const QString& name = frames.text(f);
            const auto known = numbersByAddress.constFind(name.constData());
            if (known != numbersByAddress.constEnd()) {
                frameNumbers.push_back(known.value());
                continue;
            }
            auto it = numbers.constFind(name);
            if (it == numbers.constEnd()) {
                requireXmlSafe(name);
                it = numbers.insert(name, static_cast<int>(numbers.size()) + 1);
                usedFrames += "    <FRAMENAME>";
                appendXmlText(usedFrames, name);
                usedFrames += "</FRAMENAME>\n";
            }
            numbersByAddress.insert(name.constData(), it.value());
            frameNumbers.push_back(it.value());
        }
    }

    // The names of the animations written are checked, too, before the first
    // byte is handed on.
    for (int a = 0; a < animations.count(); ++a)
        if (!animations.object(a)->Frames.isEmpty())
            requireXmlSafe(animations.text(a));

    PieceWriter writer(sink);
    QByteArray& out = writer.bytes();
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<BREVOFRAMELO v=\"100\">\n";
    if (usedFrames.isEmpty()) {
        out += "  <USEDFRAMES/>\n";
    } else {
        out += "  <USEDFRAMES>\n";
        out += usedFrames;
        out += "  </USEDFRAMES>\n";
    }
    size_t next = 0;
    for (int a = 0; a < animations.count(); ++a) {
        if (control && a % 64 == 0) {
            control->report(a, animations.count());
            control->checkCancelled(publishCancelled);
        }
        const Animation& anim = *animations.object(a);
        if (anim.Frames.isEmpty())
            continue;
        // The published file counts frames from one.
        appendAnimStart(out, animations.text(a), anim,
                        anim.StopOnFrame < 0 ? -1 : anim.StopOnFrame + 1);
        out += "\">\n";
        for (int f = 0; f < anim.Frames.count(); ++f) {
            appendFrameStart(out, *anim.Frames.object(f));
            appendNumber(out, frameNumbers[next++]);
            out += "</FRAME>\n";
        }
        out += "  </ANIM>\n";
        writer.pass();
    }
    out += "</BREVOFRAMELO>\n";
    writer.finish();
}

} // namespace

QByteArray publishedDocument(const AnimationList& animations) {
    return gatherPieces([&](const ByteSink& sink) { writePublished(animations, sink); });
}

void publishAnimations(const QString& FileName, const AnimationList& animations,
                       const TaskControl* control) {
    writeFileAtomically(FileName,
                        [&](const ByteSink& sink) { writePublished(animations, sink, control); });
}

QString publishTargetPath(const QString& chosen) {
    return replaceExtension(chosen, QStringLiteral(".bfa"));
}
