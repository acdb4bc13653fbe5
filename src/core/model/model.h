#pragma once

#include "model/entrylist.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Longest animation name kept in Animation::Name and longest sprite name.
inline constexpr int MaxAnimNameLength = 30;
inline constexpr int MaxSpriteNameLength = 90;

// `name` cut to at most `maxLength` UTF-16 units without splitting a
// character that needs two of them: a lone half could never be written to a
// file again.
QString cutName(QString name, qsizetype maxLength);

// One frame of an animation. The entry text of its FrameList is the frame
// name (the sprite's name).
struct Frame {
    int32_t FrameId = 0;
    int32_t SpriteIndex = 0;
    QString SpriteName;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool FlipX = false;
    bool FlipY = false;
};

using FrameList = EntryList<Frame>;

// One animation. The entry text of the AnimationList is the name in use;
// Name is the copy taken when the animation was created.
struct Animation {
    QString Name;
    int32_t Speed = 0;
    int32_t StopOnFrame = -1;
    FrameList Frames;
    bool Loop = true;
    bool ExcludeStopFrame = false;
};

// One sprite of the texture pack's definition file.
struct Sprite {
    int32_t SpriteIndex = 0;
    QString SpriteName;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Dx1 = 0;
    int32_t Dy1 = 0;
    int32_t Dx2 = 0;
    int32_t Dy2 = 0;
};

using SpriteList = EntryList<Sprite>;

// The project state record.
struct ProjectState {
    bool IsOpen = false;
    bool TextureLoaded = false;
    QImage Texture;       // null: no texture (0 x 0)
    QImage PreviewBitmap; // scratch image of the preview, reused for every paint
    int32_t NextFrameId = 0;
    QString FileName;
};

// Where the current texture pack lives; the result of loading a project.
struct PackLocation {
    QString GfxFile;
    QString DefFile;
    QString PackPath; // ends with a path separator
    int32_t ErrorCode = 0;
};

// The animations in list order. In sorted mode entries stand in ascending
// order of their texts by a case-insensitive, locale-aware comparison, and new
// entries go to their sorted place; in manual mode new entries are appended.
class AnimationList : public EntryList<Animation> {
public:
    bool isSorted() const { return sorted_; }
    // Switching sorted mode on re-sorts the entries (stable for equal names).
    void setSorted(bool sorted);
    // Adds an entry where the mode puts it; returns its position.
    int add(QString text, std::unique_ptr<Animation> animation);
    // Adds many entries in one step (one reset for the views), in O(n log n):
    // the order is the one adding them one by one, in the given order, makes.
    void addAll(std::vector<Entry> entries);
    // Changes an entry's text; in sorted mode the entry moves to its sorted
    // place. Returns the entry's new position.
    int rename(int i, QString text);
    // The position at which `text` would be inserted in sorted mode.
    int sortedPosition(const QString& text) const;
    // Sets the mode without re-sorting and puts the entries in `order` (the
    // same objects, in another order): brings back an order undo restores.
    void setOrder(bool sorted, const std::vector<const Animation*>& order);

private:
    bool sorted_ = true;
};

// Exact look-ups of sprites by name, built once per operation from a
// SpriteList: the same answers as a scan from the first entry (first) or from
// the last entry (last).
class SpriteNameIndex {
public:
    enum class Match { First, Last };
    SpriteNameIndex(const SpriteList& sprites, Match match);
    // Position in the sprite list, or -1.
    int find(const QString& name) const { return positions_.value(name, -1); }

private:
    QHash<QString, int> positions_;
};

// Everything one open project holds: the state record, the pack's location
// and the two project-wide collections. The frames live in their animations.
struct Project {
    ProjectState AnimProject;
    PackLocation ProjectInfo;
    AnimationList Animations;
    SpriteList Sprites;
};

// First animation whose list text equals `name` exactly (case-sensitive), or -1.
int findAnimation(const AnimationList& list, const QString& name);

// A new frame made from a sprite, with the given identifier.
std::unique_ptr<Frame> makeFrame(const Sprite& sprite, int32_t frameId);

// A new blank animation: the given name (cut to 30 characters) and speed, loop
// on, no stop frame, no frames.
std::unique_ptr<Animation> makeAnimation(const QString& name, int32_t speed);

// Deep copy of a frame list: new frame objects with the same values, the
// FrameId values included.
void cloneFrames(const FrameList& source, FrameList& target);

// Deep copy of an animation: its values and a copy of its frames.
std::unique_ptr<Animation> cloneAnimation(const Animation& source);

// Frees every animation with its frames and leaves the list empty.
void freeAnimations(AnimationList& list);

// Empties the project for a fresh start: no animations, no sprites, no
// texture, NextFrameId 0, no file name; open, without a texture pack yet.
// The pack's location (ProjectInfo) stays as it was.
void startNewProject(Project& project);
