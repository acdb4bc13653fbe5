// The texture pack's definition file. The fast reader (bytes split before
// decoding, one pass) must give exactly what the line-by-line rule gives: the
// lines, definitionField's fields and parseInteger on each, the same sprites up
// to the first bad line and the same message for that line.

#include "formats/texturepack.h"
#include "fuzzsupport.h"

#include <array>

namespace {

struct Expected {
    std::vector<Sprite> sprites;
    QString error; // empty: every line is good
};

Expected byTheRule(const QStringList& lines) {
    Expected expected;
    const QString comma = QStringLiteral(",");
    for (int n = 0; n < lines.size(); ++n) {
        Sprite sprite;
        sprite.SpriteIndex = n;
        sprite.SpriteName =
            cutName(definitionField(lines[n], comma, 1, false), MaxSpriteNameLength);
        const std::array<int32_t*, 8> fields = {&sprite.X,      &sprite.Y,   &sprite.Width,
                                                &sprite.Height, &sprite.Dx1, &sprite.Dy1,
                                                &sprite.Dx2,    &sprite.Dy2};
        try {
            for (int k = 0; k < 8; ++k)
                *fields[static_cast<size_t>(k)] =
                    parseInteger(definitionField(lines[n], comma, k + 2, false));
        } catch (const FrameloError& e) {
            expected.error = e.text();
            return expected;
        }
        expected.sprites.push_back(sprite);
    }
    return expected;
}

bool sameSprite(const Sprite& a, const Sprite& b) {
    return a.SpriteIndex == b.SpriteIndex && a.SpriteName == b.SpriteName && a.X == b.X &&
           a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.Dx1 == b.Dx1 &&
           a.Dy1 == b.Dy1 && a.Dx2 == b.Dx2 && a.Dy2 == b.Dy2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path =
        fuzz::writeScratch(QStringLiteral("pack.txt"), fuzz::inputBytes(data, size));

    SpriteList sprites;
    QString error;
    try {
        readDefinitionFile(path, sprites);
    } catch (const FrameloError& e) {
        error = e.text();
        FUZZ_CHECK(!error.isEmpty(), "an error without a message");
    }

    const Expected expected = byTheRule(readTextLines(path));
    FUZZ_CHECK(error == expected.error,
               QStringLiteral("message \"%1\", the rule says \"%2\"").arg(error, expected.error));
    FUZZ_CHECK(sprites.count() == static_cast<int>(expected.sprites.size()),
               QStringLiteral("%1 sprites, the rule says %2")
                   .arg(sprites.count())
                   .arg(expected.sprites.size()));
    for (int i = 0; i < sprites.count(); ++i) {
        FUZZ_CHECK(sameSprite(*sprites.object(i), expected.sprites[static_cast<size_t>(i)]),
                   QStringLiteral("sprite %1 differs from the rule").arg(i));
        FUZZ_CHECK(sprites.text(i) == sprites.object(i)->SpriteName,
                   QStringLiteral("entry %1 shows another name than its sprite's").arg(i));
    }
    return 0;
}
