/*
 * Turns the packer's inputs into sprites and animations. gatherSources first lists every input,
 * expanding folders into sorted PNG files and sending other files either to the PNG path or to
 * readAtlas, so that the progress total is known before anything is decoded. Then it decodes each
 * loose PNG and cuts each atlas sprite out of its page, giving every sprite upright ARGB32 pixels,
 * its name, the file (and line) to blame in an error, and its offset within its source size. Loose
 * PNGs are trimmed to their drawn area only with keepTrim. Cancellation is checked before each
 * sprite and progress is reported after it.
 */
#include "pack/packsources.h"

#include "formats/atlas.h"
#include "formats/pngcheck.h"
#include "frameloerror.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <variant>

namespace {

// The largest image decoded for a pack: as the editor opens a texture.
constexpr qint64 MaxImageBytes = qint64(1) << 30;

// Looks only at the signature, so a PNG whose name lacks ".png" is still taken as an image.
bool fileHasPngSignature(const QString& path) {
    QFile file;
    openForReading(file, path);
    return hasPngSignature(file);
}

QImage decodePng(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw FrameloError(QStringLiteral("no such file"), path);
    if (!info.isFile())
        throw FrameloError(QStringLiteral("not a regular file"), path);
    QFile file;
    openForReading(file, path);
    if (!hasPngSignature(file))
        throw FrameloError(QStringLiteral("not a PNG image"), path);
    try {
        checkPngChunks(file, file.size(), path);
    } catch (const FrameloError& error) {
        // Placed as every other input's error, for the editor's detail line.
        throw FrameloError(error.text(), path);
    }
    QImageReader reader(&file, "png");
    const QSize size = reader.size();
    // The size comes from the header, so an oversized image is refused before its pixels are
    // allocated; at 4 bytes a pixel, 16384 x 16384 is exactly the limit and passes, 16385 x 16384
    // does not. The product is taken in qint64 so that it cannot overflow int.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > MaxImageBytes)
        throw FrameloError(QStringLiteral("the image is %1 x %2 pixels, more than the program "
                                          "can hold")
                               .arg(size.width())
                               .arg(size.height()),
                           path);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw FrameloError(
            QStringLiteral("the PNG image cannot be decoded: %1").arg(reader.errorString()), path);
    // Every sprite is held as ARGB32, because drawnArea and upright read its rows as QRgb.
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    // A conversion that leaves a null image is reported as running out of memory.
    if (image.isNull())
        throw FrameloError(outOfMemoryText(), path);
    return image;
}

// The smallest rectangle holding every pixel that is not fully transparent;
// the whole image when every pixel is.
QRect drawnArea(const QImage& image) {
    // The bounds start inverted, so right stays -1 only when no pixel has any alpha. In a 4 x 4
    // image whose one visible pixel is (1, 2), the result is QRect(1, 2, 1, 1), since QRect's two
    // points are inclusive.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return image.rect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

SourceSprite looseSprite(const QString& path, const QString& name, bool keepTrim) {
    SourceSprite sprite;
    sprite.name = name;
    sprite.file = path;
    sprite.pixels = decodePng(path);
    // The source size is taken before any trim. A 64 x 64 image drawn in x 10 to 49 and y 4 to 59
    // keeps 40 x 56 pixels at offset (10, 4) within 64 x 64.
    sprite.sourceSize = sprite.pixels.size();
    if (keepTrim) {
        const QRect drawn = drawnArea(sprite.pixels);
        // An image that is fully transparent comes back whole from drawnArea, so it is left as it
        // is.
        if (drawn != sprite.pixels.rect()) {
            sprite.pixels = sprite.pixels.copy(drawn);
            sprite.offset = drawn.topLeft();
        }
    }
    return sprite;
}

// The pixels of a sprite turned back upright.
QImage upright(const QImage& stored, StoredTurn turn) {
    if (turn == StoredTurn::None)
        return stored;
    // A turned sprite is stored with its sides exchanged: a 30 x 20 stored rectangle is 20 x 30
    // upright.
    const int width = stored.height();
    const int height = stored.width();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw FrameloError(outOfMemoryText());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Turned clockwise, the sprite's point (x, y) went to
            // (height - 1 - y, x); counter-clockwise to (y, width - 1 - x).
            row[x] = turn == StoredTurn::Clockwise ? stored.pixel(height - 1 - y, x)
                                                   : stored.pixel(y, width - 1 - x);
        }
    }
    return image;
}

bool fitsIn(const QRect& rect, const QSize& size) {
    // Negative sizes and positions are refused; the ends are summed in qint64 so that a huge x
    // plus width cannot wrap around to fit.
    return rect.width() >= 0 && rect.height() >= 0 && rect.x() >= 0 && rect.y() >= 0 &&
           qint64(rect.x()) + rect.width() <= size.width() &&
           qint64(rect.y()) + rect.height() <= size.height();
}

QString stripImageExtension(const QString& name) {
    // Anchored at the end and case-insensitive, so one extension goes: "walk.PNG" becomes "walk"
    // and "a.png.png" becomes "a.png".
    static const QRegularExpression extension(
        QStringLiteral("\\.(png|jpe?g|bmp|gif|tga|webp|psd|tiff?)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString stripped = name;
    stripped.remove(extension);
    return stripped;
}

// One input, listed before anything is decoded so that progress has a total.
struct LooseFile {
    QString path;
    QString name;
};
using Input = std::variant<LooseFile, AtlasDescription>;

QString nameWithoutExtension(const QString& relativePath) {
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = relativePath.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash starts an extension: "sub/run.png" gives "sub/run" and
    // "dir.v2/run" stays as it is.
    return dot > slash ? relativePath.left(dot) : relativePath;
}

void listFolder(const QString& folder, QList<Input>& inputs) {
    QStringList found;
    const QDir base(QFileInfo(folder).absoluteFilePath());
    // Hidden files and every subfolder are searched, and the relative names keep their folders
    // ("sub/run"), so files of the same name in different folders get different names.
    QDirIterator it(base.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
            found.append(base.relativeFilePath(path));
    }
    if (found.isEmpty())
        throw FrameloError(QStringLiteral("the folder holds no PNG image"), folder);
    // The file system's order is its own; names in a fixed order make the
    // same pack from the same folder everywhere.
    std::sort(found.begin(), found.end());
    for (const QString& relative : found)
        inputs.append(LooseFile{QDir(folder).filePath(relative), nameWithoutExtension(relative)});
}

QList<Input> listInputs(const QStringList& paths) {
    QList<Input> inputs;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Checked for every path before any decoding, so a wrong path fails the build before any
        // work is done.
        if (!info.exists())
            throw FrameloError(QStringLiteral("no such file or folder"), path);
        if (info.isDir()) {
            listFolder(path, inputs);
            continue;
        }
        const bool png = info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
        // A ".png" suffix is taken on trust here and checked when decodePng reads the file; a file
        // with another suffix is looked into, and read as an atlas when it has no PNG signature.
        // The name drops only the last suffix: "hero.idle.png" gives "hero.idle".
        if (png || (info.isFile() && fileHasPngSignature(path)))
            inputs.append(LooseFile{path, info.completeBaseName()});
        else
            inputs.append(readAtlas(path));
    }
    return inputs;
}

void addAtlasSprites(const AtlasDescription& atlas, const PackOptions& options,
                     const TaskControl& control, qint64& done, qint64 total, PackSources& sources) {
    std::map<int, QImage> pages; // decoded when first used
    // Every page must exist before any sprite is cut, so a missing page fails the atlas before any
    // decoding.
    for (int i = 0; i < atlas.pages.size(); ++i)
        if (!QFileInfo::exists(atlas.pages[i]))
            throw FrameloError(QStringLiteral("the image \"%1\" is missing")
                                   .arg(QFileInfo(atlas.pages[i]).fileName()),
                               atlas.path);
    for (const AtlasSprite& in : atlas.sprites) {
        checkCancelled(control);
        auto page = pages.find(in.page);
        if (page == pages.end())
            page = pages.emplace(in.page, decodePng(atlas.pages.value(in.page))).first;
        const QImage& image = page->second;
        const QString name = options.stripExtension ? stripImageExtension(in.name) : in.name;
        // The stored rectangle is checked against its page before it is copied; the message names
        // the sprite as the atlas gives it, before any stripping.
        if (!fitsIn(in.stored, image.size()))
            throw FrameloError(
                QStringLiteral("the sprite \"%1\" reaches outside its image \"%2\" (%3 x %4)")
                    .arg(in.name, QFileInfo(atlas.pages.value(in.page)).fileName())
                    .arg(image.width())
                    .arg(image.height()),
                atlas.path, in.line);
        SourceSprite sprite;
        sprite.name = name;
        sprite.file = atlas.path;
        sprite.line = in.line;
        // The stored rectangle is cut out and turned upright before the offset check, so that
        // check sees the sprite's upright size.
        sprite.pixels = upright(image.copy(in.stored), in.turn);
        sprite.offset = in.offset;
        sprite.sourceSize = in.sourceSize;
        // The upright pixels placed at the offset must fit inside the source size: offset (3, 2)
        // with 10 x 12 pixels fits 16 x 16, since 13 and 14 are at most 16.
        if (!fitsIn(QRect(in.offset, sprite.pixels.size()), in.sourceSize))
            throw FrameloError(QStringLiteral("the sprite \"%1\" lies outside its source size "
                                              "%2 x %3")
                                   .arg(in.name)
                                   .arg(in.sourceSize.width())
                                   .arg(in.sourceSize.height()),
                               atlas.path, in.line);
        sources.sprites.append(std::move(sprite));
        if (control.progress)
            control.progress(++done, total);
    }
    for (const AtlasAnimation& in : atlas.animations) {
        SourceAnimation animation;
        animation.name = in.name;
        animation.durationsMs = in.durationsMs;
        animation.file = atlas.path;
        animation.line = in.line;
        for (const QString& frame : in.frames)
            animation.frames.append(options.stripExtension ? stripImageExtension(frame) : frame);
        sources.animations.append(std::move(animation));
    }
}

} // namespace

void checkCancelled(const TaskControl& control) {
    // Every cancel while gathering raises this same message.
    control.checkCancelled(QStringLiteral("The pack was not built: cancelled."));
}

PackSources gatherSources(const QStringList& paths, const PackOptions& options,
                          const TaskControl& control) {
    const QList<Input> inputs = listInputs(paths);
    qint64 total = 0;
    for (const Input& input : inputs)
        total += std::holds_alternative<LooseFile>(input)
                     ? 1
                     : std::get<AtlasDescription>(input).sprites.size();
    PackSources sources;
    qint64 done = 0;
    // Sprites are appended in input order, with a folder's files in their sorted order.
    for (const Input& input : inputs) {
        if (const auto* loose = std::get_if<LooseFile>(&input)) {
            checkCancelled(control);
            sources.sprites.append(looseSprite(loose->path, loose->name, options.keepTrim));
            if (control.progress)
                control.progress(++done, total);
        } else {
            addAtlasSprites(std::get<AtlasDescription>(input), options, control, done, total,
                            sources);
        }
    }
    return sources;
}
