#include "playback/previewchoices.h"

#include "formats/inifile.h"
#include "playback/preview.h"

#include <QRegularExpression>

namespace {

struct Keys {
    QString zoom;
    QString checkerboard;
    // Empty: the pane has no such choice.
    QString onionSkin;
    QString alignByOffsets;
};

Keys keysOf(PreviewPane pane) {
    if (pane == PreviewPane::Main)
        return {QStringLiteral("Zoom"), QStringLiteral("Checkerboard"), QStringLiteral("OnionSkin"),
                QStringLiteral("AlignByTrimOffsets")};
    return {QStringLiteral("ExplorerZoom"), QStringLiteral("ExplorerCheckerboard"), QString(),
            QString()};
}

// Sentinel outside every valid value, so that "absent" and "garbled" read alike.
constexpr int Unset = -99999;

bool readFlag(const IniFile& ini, const QString& key, bool fallback) {
    const int value = ini.intValue(PreviewSection, key, Unset);
    return value == 0 || value == 1 ? value == 1 : fallback;
}

} // namespace

PreviewChoices readPreviewChoices(const IniFile& ini, PreviewPane pane) {
    const Keys keys = keysOf(pane);
    PreviewChoices choices;
    const int zoom = ini.intValue(PreviewSection, keys.zoom, Unset);
    if (isZoomChoice(zoom))
        choices.zoom = zoom;
    choices.checkerboard = readFlag(ini, keys.checkerboard, choices.checkerboard);
    if (!keys.onionSkin.isEmpty())
        choices.onionSkin = readFlag(ini, keys.onionSkin, choices.onionSkin);
    if (!keys.alignByOffsets.isEmpty())
        choices.alignByOffsets = readFlag(ini, keys.alignByOffsets, choices.alignByOffsets);
    if (pane == PreviewPane::Main) {
        const QString background = ini.value(PreviewSection, QStringLiteral("Background"));
        static const QRegularExpression colour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        if (colour.match(background).hasMatch())
            choices.background = background.toLower();
        choices.pixelGrid = readFlag(ini, QStringLiteral("PixelGrid"), choices.pixelGrid);
        const auto number = [&](const char* key, int low, int high, int fallback) {
            const int value = ini.intValue(PreviewSection, QLatin1String(key), Unset);
            return value >= low && value <= high ? value : fallback;
        };
        choices.onionPrevious = number("OnionPrevious", 0, 3, choices.onionPrevious);
        choices.onionNext = number("OnionNext", 0, 3, choices.onionNext);
        choices.onionOpacity = number("OnionOpacity", 5, 100, choices.onionOpacity);
    }
    return choices;
}

void writePreviewChoices(IniFile& ini, PreviewPane pane, const PreviewChoices& choices) {
    const Keys keys = keysOf(pane);
    ini.setValue(PreviewSection, keys.zoom, choices.zoom);
    ini.setValue(PreviewSection, keys.checkerboard, choices.checkerboard ? 1 : 0);
    if (!keys.onionSkin.isEmpty())
        ini.setValue(PreviewSection, keys.onionSkin, choices.onionSkin ? 1 : 0);
    if (!keys.alignByOffsets.isEmpty())
        ini.setValue(PreviewSection, keys.alignByOffsets, choices.alignByOffsets ? 1 : 0);
    if (pane == PreviewPane::Main) {
        ini.setValue(PreviewSection, QStringLiteral("Background"), choices.background);
        ini.setValue(PreviewSection, QStringLiteral("PixelGrid"), choices.pixelGrid ? 1 : 0);
        ini.setValue(PreviewSection, QStringLiteral("OnionPrevious"), choices.onionPrevious);
        ini.setValue(PreviewSection, QStringLiteral("OnionNext"), choices.onionNext);
        ini.setValue(PreviewSection, QStringLiteral("OnionOpacity"), choices.onionOpacity);
    }
}

PreviewChoices loadPreviewChoices(const QString& iniPath, PreviewPane pane) {
    return readPreviewChoices(IniFile::read(iniPath), pane);
}

void savePreviewChoices(const QString& iniPath, PreviewPane pane, const PreviewChoices& choices) {
    IniFile ini = IniFile::readForUpdate(iniPath);
    writePreviewChoices(ini, pane, choices);
    ini.write(iniPath);
}
