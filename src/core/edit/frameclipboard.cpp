#include "edit/frameclipboard.h"

std::vector<CopiedFrame> copyFrames(const Animation& animation, const std::vector<int>& rows) {
    std::vector<CopiedFrame> frames;
    frames.reserve(rows.size());
    for (int row : rows) {
        if (!animation.Frames.isValid(row))
            continue;
        const Frame& frame = *animation.Frames.object(row);
        frames.push_back({animation.Frames.text(row), frame.FlipX, frame.FlipY});
    }
    return frames;
}

QByteArray encodeCopiedFrames(const std::vector<CopiedFrame>& frames) {
    QByteArray bytes;
    for (const CopiedFrame& frame : frames) {
        QByteArray flags;
        if (frame.flipX)
            flags += 'x';
        if (frame.flipY)
            flags += 'y';
        bytes += (flags.isEmpty() ? QByteArray("-") : flags) + '\t' + frame.sprite.toUtf8() + '\n';
    }
    return bytes;
}

std::vector<CopiedFrame> decodeCopiedFrames(const QByteArray& bytes) {
    std::vector<CopiedFrame> frames;
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 1 || tab == line.size() - 1)
            continue;
        const QByteArray flags = line.left(tab);
        if (flags != "-" && flags != "x" && flags != "y" && flags != "xy")
            continue;
        frames.push_back(
            {QString::fromUtf8(line.mid(tab + 1)), flags.contains('x'), flags.contains('y')});
    }
    return frames;
}

QString copiedFramesText(const std::vector<CopiedFrame>& frames) {
    QString text;
    for (const CopiedFrame& frame : frames)
        text += frame.sprite + QLatin1Char('\n');
    return text;
}

std::vector<CopiedFrame> framesFromText(const QString& text) {
    std::vector<CopiedFrame> frames;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        line = line.trimmed(); // also the CR of CR LF lines
        if (!line.isEmpty())
            frames.push_back({line.toString(), false, false});
    }
    return frames;
}

std::vector<FrameSource> resolveCopiedFrames(const SpriteList& sprites,
                                             const std::vector<CopiedFrame>& frames, int* missing) {
    const SpriteNameIndex index(sprites, SpriteNameIndex::Match::First);
    std::vector<FrameSource> sources;
    int notFound = 0;
    for (const CopiedFrame& frame : frames) {
        const int sprite = index.find(frame.sprite);
        if (sprite < 0 || sprites.text(sprite).isEmpty())
            ++notFound;
        else
            sources.push_back({sprite, frame.flipX, frame.flipY});
    }
    if (missing)
        *missing = notFound;
    return sources;
}
