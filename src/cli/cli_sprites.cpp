#include "commands.h"

#include "formats/texturepack.h"
#include "frameloerror.h"
#include "output.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace {

const char* const spritesUsage =
    "Usage: framelo sprites [--format text|json] PACK.txt\n"
    "\n"
    "Lists the sprites of a texture-pack definition file, one a line: index, name,\n"
    "X, Y, Width, Height, Dx1, Dy1, Dx2, Dy2, separated by tabs.\n"
    "With --format json: one document {\"sprites\": [{\"index\", \"name\", \"x\", \"y\",\n"
    "\"width\", \"height\", \"dx1\", \"dy1\", \"dx2\", \"dy2\"}, ...]}.\n";

// One buffer for the whole list: a pack of many thousand sprites is printed
// without a stream call per field.
QByteArray formatSprites(const SpriteList& sprites) {
    QByteArray out;
    out.reserve(sprites.count() * 48);
    for (int i = 0; i < sprites.count(); ++i) {
        const Sprite& sprite = *sprites.object(i);
        out += QByteArray::number(sprite.SpriteIndex);
        out += '\t';
        // A name is one field of one line, whatever bytes the file gave it.
        out += escapeControlCharacters(sprite.SpriteName, false).toUtf8();
        for (int32_t value : {sprite.X, sprite.Y, sprite.Width, sprite.Height, sprite.Dx1,
                              sprite.Dy1, sprite.Dx2, sprite.Dy2}) {
            out += '\t';
            out += QByteArray::number(value);
        }
        out += '\n';
    }
    return out;
}

QJsonObject spritesJson(const SpriteList& sprites) {
    QJsonArray rows;
    for (int i = 0; i < sprites.count(); ++i) {
        const Sprite& sprite = *sprites.object(i);
        rows.append(QJsonObject{{QStringLiteral("index"), sprite.SpriteIndex},
                                {QStringLiteral("name"), sprite.SpriteName},
                                {QStringLiteral("x"), sprite.X},
                                {QStringLiteral("y"), sprite.Y},
                                {QStringLiteral("width"), sprite.Width},
                                {QStringLiteral("height"), sprite.Height},
                                {QStringLiteral("dx1"), sprite.Dx1},
                                {QStringLiteral("dy1"), sprite.Dy1},
                                {QStringLiteral("dx2"), sprite.Dx2},
                                {QStringLiteral("dy2"), sprite.Dy2}});
    }
    return QJsonObject{{QStringLiteral("sprites"), rows}};
}

QByteArray formatSpritesJson(const SpriteList& sprites) {
    return jsonDocument(spritesJson(sprites));
}

} // namespace

int runSprites(QStringList args) {
    OutputFormat format = OutputFormat::Text;
    if (!takeFormat(args, format)) {
        std::fputs(spritesUsage, stderr);
        return 2;
    }
    const auto formatted = format == OutputFormat::Json ? formatSpritesJson : formatSprites;
    if (asksForHelp(args)) {
        std::fputs(spritesUsage, stdout);
        return 0;
    }
    if (args.size() != 1) {
        std::fputs(spritesUsage, stderr);
        return 2;
    }
    SpriteList sprites;
    try {
        readDefinitionFile(args.at(0), sprites);
    } catch (const FrameloError& error) {
        // What was read before the bad line is still worth seeing.
        writeOut(format == OutputFormat::Json ? jsonErrorDocument(error, spritesJson(sprites))
                                              : formatted(sprites),
                 stdout);
        std::fflush(stdout);
        writeOut(error.located().toUtf8() + '\n', stderr);
        return 2;
    }
    writeOut(formatted(sprites), stdout);
    return finishOutput("sprite list");
}
