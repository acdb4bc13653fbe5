#pragma once

#include <QString>

#include <optional>

// Window layouts in the settings file: one section per window ("MAIN",
// "EXPLORER", "TEMPLATES", "TEMPLATES_EXPLORER"), integer values in decimal.
// This is the data side only; the windows turn a FormLayout into geometry.

// Stored for a value that is absent; also the default of every read, so a
// missing key, a value that is not a number and a stored 99999 all read as
// absent.
inline constexpr int AbsentValue = 99999;

// Which extra keys a window has. They follow the window being saved or loaded,
// not the section name.
enum class LayoutKind {
    Plain,    // Width, Height, Top, Left, state
    Main,     // ... plus AnimList, FrameList, Preview (the main window's three panes)
    Explorer, // ... plus Splitter (the sprite explorer's image-area height)
};

// One window's layout; std::nullopt means absent. Field names are the keys.
struct FormLayout {
    std::optional<int> Width;
    std::optional<int> Height;
    std::optional<int> Top;
    std::optional<int> Left;
    std::optional<int> AnimList;  // width of grpAnimations (Main)
    std::optional<int> FrameList; // width of grpFrames (Main)
    std::optional<int> Preview;   // width of Panel2 (Main)
    std::optional<int> Splitter;  // height of the explorer's scrollBox (Explorer)
    std::optional<int> state;     // 1 maximised, 0 any other state

    // Applying a loaded layout to a visible window, in this order:
    //  1. Main: each present pane width (AnimList, FrameList, Preview) is set on
    //     its own; a missing one leaves that pane as it is.
    //     Explorer: a present Splitter sets the image area's height.
    //  2. state absent (restoresBounds() and isMaximised() both false): stop;
    //     the window keeps its built-in position and size even when Width,
    //     Height, Top and Left are stored.
    //  3. state 1 (isMaximised()): maximise and stop; the stored bounds are not
    //     applied, so the normal size stays the built-in one.
    //  4. Otherwise (restoresBounds()): set width, height, top and left, in
    //     this order, each only when present. Values are applied unchanged:
    //     nothing is compared with the screen, a negative Left or Top included.
    bool isMaximised() const { return state == 1; }
    bool restoresBounds() const { return state.has_value() && *state != 1; }

    friend bool operator==(const FormLayout&, const FormLayout&) = default;
};

// Writes, in this order, Width, Height, Top, Left, then AnimList, FrameList,
// Preview (Main) or Splitter (Explorer), then state; an absent value is
// written as AbsentValue. The section's keys are rewritten in that order even
// when the file held them in another; keys of the section that this kind does
// not write stay after them. The file is read and written on every call and
// every other section stays as it was. A file that exists but cannot be read
// throws unableToOpen(iniPath); a failed write throws unableToCreate(iniPath)
// and leaves the file intact.
void writeFormLayout(const QString& iniPath, const QString& section, LayoutKind kind,
                     const FormLayout& values);

// Reads the keys of this kind from the section; anything missing, unreadable
// or AbsentValue is std::nullopt, so an absent or garbled file gives an empty
// layout and never throws. Keys of other kinds stay std::nullopt.
FormLayout readFormLayout(const QString& iniPath, const QString& section, LayoutKind kind);
