#pragma once

#include <QString>

class IniFile;

// What the user chose for a preview pane: the zoom (a factor of ZoomFactors
// or ZoomFit), transparency on a checkerboard, and, for the main window's
// preview only, the onion skin and aligning frames by their trim offsets
// (which also places the frame rows' thumbnails). Aligning is off at first:
// packs made elsewhere may use the definition's fields 6 to 9 for something
// else.
struct PreviewChoices {
    int zoom = 1;
    bool checkerboard = true;
    bool onionSkin = false;
    bool alignByOffsets = false;
    // The colour behind the picture while the checkerboard is off, as
    // "#rrggbb"; empty for the pane's own background.
    QString background = QString();
    // Lines between the picture's pixels from PixelGridZoom up.
    bool pixelGrid = false;
    // The onion skin: frames before and after the one shown (0 to 3 each)
    // and the nearest ones' opacity in percent (5 to 100).
    int onionPrevious = 1;
    int onionNext = 0;
    int onionOpacity = 35;

    friend bool operator==(const PreviewChoices&, const PreviewChoices&) = default;
};

enum class PreviewPane { Main, Explorer };

// The choices live in the settings file's section "PREVIEW", beside the
// window layouts: "Zoom", "Checkerboard", "OnionSkin",
// "AlignByTrimOffsets", "Background", "PixelGrid", "OnionPrevious",
// "OnionNext" and "OnionOpacity" for the main window's preview, "ExplorerZoom" and
// "ExplorerCheckerboard" for the sprite
// explorer's (which takes its background and pixel grid from the main
// window's). Values are decimal integers (0 is Fit; Booleans 1 and 0); a
// missing or unusable value gives the default of PreviewChoices.
inline const QString PreviewSection = QStringLiteral("PREVIEW");

PreviewChoices readPreviewChoices(const IniFile& ini, PreviewPane pane);
void writePreviewChoices(IniFile& ini, PreviewPane pane, const PreviewChoices& choices);

// The same on the file: reading never throws (an absent or unreadable file
// gives the defaults); saving reads the file, changes only this pane's keys
// and writes it back, throwing unableToOpen or unableToCreate like the
// window layouts do.
PreviewChoices loadPreviewChoices(const QString& iniPath, PreviewPane pane);
void savePreviewChoices(const QString& iniPath, PreviewPane pane, const PreviewChoices& choices);
