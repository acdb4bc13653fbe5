#include "model/model.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

QCollator animationCollator() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// A name prepared for the C locale's order: when it is ASCII alone, its
// letters in lower case, and their first 16 bytes packed into two numbers
// (zeros after the end) that order as those bytes do, so that most
// comparisons of a sort read no more than the entry itself.
struct FoldedName {
    uint64_t head[2] = {0, 0};
    size_t index = 0;
    bool ascii = false;
};

FoldedName foldName(const QString& text, size_t index, QByteArray& lower) {
    FoldedName name;
    name.index = index;
    lower.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return name;
        lower[i] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(lower.size(), 16); ++i)
        name.head[i / 8] |= uint64_t(uint8_t(lower[i])) << (56 - 8 * (i % 8));
    name.ascii = true;
    return name;
}

// The sorted order: stable, so entries that compare equal keep their order.
// Each name is prepared once, so that a sort of many names does not work each
// out again at every comparison. With a language's collation, the collator's
// sort keys order as it compares. In the C locale the collator compares code
// units with letter case folded, and its sort keys keep letter case: an ASCII
// name is compared by its lower-case form, which orders exactly so; any other
// name by the collator itself. Either way an empty name comes first, as the
// collator puts it.
void sortStably(std::vector<AnimationList::Entry>& entries) {
    const QCollator collator = animationCollator();
    std::vector<size_t> order(entries.size());
    if (collator.locale().language() == QLocale::C) {
        std::vector<QByteArray> lower(entries.size());
        std::vector<FoldedName> names;
        names.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            names.push_back(foldName(entries[i].text, i, lower[i]));
        std::stable_sort(names.begin(), names.end(), [&](const FoldedName& a, const FoldedName& b) {
            if (!a.ascii || !b.ascii)
                return collator.compare(entries[a.index].text, entries[b.index].text) < 0;
            if (a.head[0] != b.head[0])
                return a.head[0] < b.head[0];
            if (a.head[1] != b.head[1])
                return a.head[1] < b.head[1];
            return lower[a.index] < lower[b.index];
        });
        for (size_t i = 0; i < names.size(); ++i)
            order[i] = names[i].index;
    } else {
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::vector<QCollatorSortKey> keys;
        keys.reserve(entries.size());
        for (const AnimationList::Entry& entry : entries)
            keys.push_back(collator.sortKey(entry.text));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const bool aEmpty = entries[a].text.isEmpty();
            const bool bEmpty = entries[b].text.isEmpty();
            if (aEmpty || bEmpty)
                return aEmpty && !bEmpty;
            return keys[a].compare(keys[b]) < 0;
        });
    }
    std::vector<AnimationList::Entry> sorted;
    sorted.reserve(entries.size());
    for (const size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

} // namespace

void AnimationList::setSorted(bool sorted) {
    if (sorted_ == sorted)
        return;
    sorted_ = sorted;
    if (!sorted_ || count() < 2)
        return;
    std::vector<Entry> entries = std::move(mutableEntries());
    sortStably(entries);
    replaceAll(std::move(entries));
}

int AnimationList::sortedPosition(const QString& text) const {
    const QCollator collator = animationCollator();
    const auto& all = entries();
    auto it = std::upper_bound(all.begin(), all.end(), text, [&](const QString& t, const Entry& e) {
        return collator.compare(t, e.text) < 0;
    });
    return static_cast<int>(it - all.begin());
}

int AnimationList::add(QString text, std::unique_ptr<Animation> animation) {
    const int position = sorted_ ? sortedPosition(text) : count();
    return insert(position, std::move(text), std::move(animation));
}

void AnimationList::addAll(std::vector<Entry> added) {
    if (added.empty())
        return;
    std::vector<Entry> entries = std::move(mutableEntries());
    entries.reserve(entries.size() + added.size());
    for (Entry& entry : added)
        entries.push_back(std::move(entry));
    // Adding one by one puts each entry after every entry that compares equal
    // to it: a stable sort of the entries that were there (already in order)
    // followed by the new ones gives the same order.
    if (sorted_ && entries.size() > 1)
        sortStably(entries);
    replaceAll(std::move(entries));
}

int AnimationList::rename(int i, QString text) {
    if (!sorted_) {
        setText(i, std::move(text));
        return i;
    }
    // Take the entry out and put it back at its sorted place, as one move.
    const QCollator collator = animationCollator();
    int target = 0;
    for (int j = 0; j < count(); ++j) {
        if (j == i)
            continue;
        if (collator.compare(text, this->text(j)) < 0)
            break;
        ++target;
    }
    setText(i, std::move(text));
    move(i, target);
    return target;
}

void AnimationList::setOrder(bool sorted, const std::vector<const Animation*>& order) {
    sorted_ = sorted;
    QHash<const Animation*, int> rows;
    rows.reserve(count());
    for (int i = 0; i < count(); ++i)
        rows.insert(object(i), i);
    std::vector<Entry>& current = mutableEntries();
    std::vector<Entry> entries;
    entries.reserve(current.size());
    for (const Animation* animation : order)
        entries.push_back(std::move(current[size_t(rows.value(animation))]));
    replaceAll(std::move(entries));
}

SpriteNameIndex::SpriteNameIndex(const SpriteList& sprites, Match match) {
    positions_.reserve(sprites.count());
    for (int i = 0; i < sprites.count(); ++i) {
        const QString& name = sprites.object(i)->SpriteName;
        if (match == Match::Last)
            positions_.insert(name, i);
        else if (!positions_.contains(name))
            positions_.insert(name, i);
    }
}

int findAnimation(const AnimationList& list, const QString& name) {
    return list.indexOfText(name);
}

std::unique_ptr<Frame> makeFrame(const Sprite& sprite, int32_t frameId) {
    auto frame = std::make_unique<Frame>();
    frame->FrameId = frameId;
    frame->SpriteIndex = sprite.SpriteIndex;
    frame->SpriteName = sprite.SpriteName;
    frame->X = sprite.X;
    frame->Y = sprite.Y;
    frame->Width = sprite.Width;
    frame->Height = sprite.Height;
    return frame;
}

QString cutName(QString name, qsizetype maxLength) {
    if (name.size() <= maxLength)
        return name;
    qsizetype length = maxLength;
    if (length > 0 && name.at(length - 1).isHighSurrogate() && name.at(length).isLowSurrogate())
        --length;
    name.truncate(length);
    return name;
}

std::unique_ptr<Animation> makeAnimation(const QString& name, int32_t speed) {
    auto animation = std::make_unique<Animation>();
    animation->Name = cutName(name, MaxAnimNameLength);
    animation->Speed = speed;
    return animation;
}

void cloneFrames(const FrameList& source, FrameList& target) {
    for (int i = 0; i < source.count(); ++i)
        target.append(source.text(i), std::make_unique<Frame>(*source.object(i)));
}

std::unique_ptr<Animation> cloneAnimation(const Animation& source) {
    auto copy = std::make_unique<Animation>();
    copy->Name = source.Name;
    copy->Speed = source.Speed;
    copy->StopOnFrame = source.StopOnFrame;
    copy->Loop = source.Loop;
    copy->ExcludeStopFrame = source.ExcludeStopFrame;
    cloneFrames(source.Frames, copy->Frames);
    return copy;
}

void freeAnimations(AnimationList& list) {
    list.clear();
}

void startNewProject(Project& project) {
    freeAnimations(project.Animations);
    project.Sprites.clear();
    ProjectState& state = project.AnimProject;
    state.Texture = QImage();
    state.PreviewBitmap = QImage();
    state.NextFrameId = 0;
    state.FileName.clear();
    state.IsOpen = true;
    state.TextureLoaded = false;
}
