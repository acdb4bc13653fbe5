/*
 * Writes the published animation file. A first pass gives each distinct frame name a number in
 * order of first appearance and lists the names under USEDFRAMES. A second pass writes each
 * animation that has frames, with each frame carrying its number instead of its name.
 */
#include "publish.h"

#include "fileio.h"
#include "texturepack.h"
#include "xmltext.h"

#include <QHash>

#include <vector>

QByteArray publishedDocument(const AnimationList& animations) {
    // Frame name -> its number in USEDFRAMES: the first equal entry of the
    // table, by exact comparison, as a scan from the start would find it.
    // Each frame's number is kept in frame order for the second pass.
    QHash<QString, int> numbers;
    // This holds one number per frame, in the same animation and frame order that the second pass
    // walks.
    std::vector<int> frameNumbers;
    QString usedFrames;
    qsizetype frameCount = 0;
    for (int a = 0; a < animations.count(); ++a)
        frameCount += animations.object(a)->Frames.count();
    frameNumbers.reserve(static_cast<size_t>(frameCount));
    for (int a = 0; a < animations.count(); ++a) {
        const FrameList& frames = animations.object(a)->Frames;
        for (int f = 0; f < frames.count(); ++f) {
            const QString& name = frames.text(f);
            auto it = numbers.constFind(name);
            if (it == numbers.constEnd()) {
                requireXmlSafe(name);
                // Numbers start at 1. Example: frames "a", "b", "a" get 1, 2, 1, and only "a" and
                // "b" are listed.
                it = numbers.insert(name, static_cast<int>(numbers.size()) + 1);
                usedFrames += QLatin1String("    <FRAMENAME>");
                appendXmlText(usedFrames, name);
                usedFrames += QLatin1String("</FRAMENAME>\n");
            }
            frameNumbers.push_back(it.value());
        }
    }

    QString out;
    out.reserve(usedFrames.size() + frameCount * 48 + animations.count() * 128 + 128);
    out += QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<BREVOFRAMELO v=\"100\">\n");
    if (usedFrames.isEmpty()) {
        out += QLatin1String("  <USEDFRAMES/>\n");
    } else {
        out += QLatin1String("  <USEDFRAMES>\n");
        out += usedFrames;
        out += QLatin1String("  </USEDFRAMES>\n");
    }
    size_t next = 0;
    for (int a = 0; a < animations.count(); ++a) {
        const tAnimInfo& anim = *animations.object(a);
        // An empty animation added nothing to frameNumbers, so skipping it keeps next aligned. The
        // stop frame is shifted by one, so 0 is written as 1 while -1 stays -1.
        if (anim.Frames.isEmpty())
            continue;
        // The published file counts frames from one.
        appendAnimStart(out, animations.text(a), anim,
                        anim.StopOnFrame < 0 ? -1 : anim.StopOnFrame + 1);
        out += QLatin1String("\">\n");
        for (int f = 0; f < anim.Frames.count(); ++f) {
            appendFrameStart(out, *anim.Frames.object(f));
            out += QString::number(frameNumbers[next++]);
            out += QLatin1String("</FRAME>\n");
        }
        out += QLatin1String("  </ANIM>\n");
    }
    out += QLatin1String("</BREVOFRAMELO>\n");
    return out.toUtf8();
}

void Export(const QString& FileName, const AnimationList& animations) {
    // The document is built in full before writeFileAtomically is called.
    writeFileAtomically(FileName, publishedDocument(animations));
}

QString publishTargetPath(const QString& chosen) {
    return replaceExtension(chosen, QStringLiteral(".bfa"));
}
