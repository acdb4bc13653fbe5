#include "formats/projectfile.h"

#include "formats/publish.h"
#include "formats/texturepack.h"
#include "formats/xmldocument.h"
#include "formats/xmltext.h"
#include "frameloerror.h"
#include "pack/packsnapshot.h"
#include "pack/remap.h"
#include "platform/fileio.h"
#include "platform/largepages.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Where a fault of the file's content stands: the file and, when known, the line.
FrameloError invalidProject(const QString& fileName, const QString& why, int line = 0) {
    return FrameloError(QStringLiteral("Invalid project file \"%1\": %2").arg(fileName, why),
                        fileName, line);
}

FrameloError invalidInteger(const QString& text) {
    return FrameloError(QStringLiteral("\"%1\" is an invalid integer").arg(text));
}

// Digits with an optional sign, nothing else: the only way the format writes
// integers. Reads the bytes of the file as they stand; a value written with
// references is resolved first.
bool parseDecimal(const char* text, int32_t& result) {
    size_t i = 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    }
    if (text[i] == 0)
        return false;
    const int64_t limit = negative ? int64_t(std::numeric_limits<int32_t>::max()) + 1
                                   : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; text[i]; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > limit)
            return false;
    }
    result = static_cast<int32_t>(negative ? -value : value);
    return true;
}

// A 32-bit integer attribute; the error names the element's line.
class IntegerReader {
public:
    IntegerReader(const XmlDocument& document, const QString& fileName)
        : document_(document), fileName_(fileName) {}
    int32_t operator()(pugi::xml_attribute attribute, pugi::xml_node element) const {
        int32_t value = 0;
        const char* raw = attribute.value();
        if (std::strchr(raw, '&') == nullptr) {
            if (parseDecimal(raw, value))
                return value;
        } else if (parseDecimal(XmlDocument::value(attribute).toUtf8().constData(), value)) {
            return value;
        }
        throw invalidInteger(XmlDocument::value(attribute))
            .locate(fileName_, document_.lineOf(element));
    }

private:
    const XmlDocument& document_;
    const QString& fileName_;
};

// A number (non-zero is true) or the words true and false in any letter case.
bool parseBoolean(const QString& raw) {
    const QString text = raw.trimmed();
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (i < text.size()) {
        bool number = true;
        bool nonZero = false;
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9') {
                number = false;
                break;
            }
            nonZero = nonZero || c != u'0';
        }
        if (number)
            return nonZero;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw FrameloError(QStringLiteral("\"%1\" is an invalid Boolean value").arg(raw));
}

// A pack file named by a project must be a plain file name: a folder part
// (either separator), "." or ".." could make a project read outside its folder.
bool isPlainFileName(const QString& name) {
    return !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString describeNode(pugi::xml_node node) {
    switch (node.type()) {
    case pugi::node_comment:
        return QStringLiteral("a comment");
    case pugi::node_pi:
        return QStringLiteral("a processing instruction");
    default:
        return QStringLiteral("text");
    }
}

// The next sibling that counts as a node: white space between elements is
// layout, not content.
pugi::xml_node nextNode(pugi::xml_node node) {
    for (node = node.next_sibling(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_pcdata)
            return node;
        for (const char* c = node.value(); *c; ++c)
            if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
                return node;
    }
    return node;
}

QString requiredText(const XmlDocument& document, pugi::xml_node projectInfo, const char* element,
                     const QString& fileName) {
    const pugi::xml_node node = projectInfo.child(element);
    if (!node)
        throw invalidProject(
            fileName, QStringLiteral("projectInfo has no %1 element").arg(QLatin1String(element)),
            document.lineOf(projectInfo));
    QString text = XmlDocument::text(node);
    if (text.isEmpty())
        throw invalidProject(fileName,
                             QStringLiteral("%1 on line %2 is empty")
                                 .arg(QLatin1String(element))
                                 .arg(document.lineOf(node)),
                             document.lineOf(node));
    return text;
}

// The animations and frames are taken from a node and each following sibling,
// whatever their names; anything that is not an element there is an error.
void requireElement(const XmlDocument& document, pugi::xml_node node, const QString& expected,
                    const QString& fileName) {
    if (node.type() != pugi::node_element)
        throw invalidProject(fileName,
                             QStringLiteral("%1 on line %2 among the %3 elements")
                                 .arg(describeNode(node))
                                 .arg(document.lineOf(node))
                                 .arg(expected),
                             document.lineOf(node));
}

// The element's attributes in the order the format reads them by position.
void requireAttributes(const XmlDocument& document, pugi::xml_node node, size_t count,
                       std::vector<pugi::xml_attribute>& attributes, const QString& fileName) {
    XmlDocument::sortedAttributes(node, attributes);
    if (attributes.size() < count)
        throw invalidProject(fileName,
                             QStringLiteral("the %1 element on line %2 has %3 attributes, %4 "
                                            "expected")
                                 .arg(QString::fromUtf8(node.name()))
                                 .arg(document.lineOf(node))
                                 .arg(attributes.size())
                                 .arg(count),
                             document.lineOf(node));
}

// Sprites by the UTF-8 bytes of their names, so that a frame name is looked up
// as it stands in the file, without a string made for it; the first sprite of
// a name wins, as a scan from the first entry finds it. An open-addressed
// table of small slots over one block of names: a look-up touches few cache
// lines, which is what a project of random frames over a large pack waits on.
class SpriteBytesIndex {
public:
    explicit SpriteBytesIndex(const std::vector<SpriteList::Entry>& sprites) {
        size_t capacity = 16;
        while (capacity < sprites.size() * 2)
            capacity *= 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        for (const SpriteList::Entry& entry : sprites) {
            const QByteArray name = entry.object->SpriteName.toUtf8();
            const Key named = key(name);
            if (!named.name)
                continue;
            Slot* slot = probe(named);
            if (slot->item)
                continue;
            slot->tag = uint32_t(named.hash >> 32);
            slot->offset = uint32_t(names_.size());
            slot->item = entry.object.get();
            names_.insert(names_.end(), name.constData(), name.constData() + name.size() + 1);
        }
    }
    // A name to look up, hashed; a null name finds nothing. A name holding a
    // zero byte is none: it cannot stand in an XML text, nor in the table.
    struct Key {
        const char* name = nullptr;
        size_t length = 0;
        uint64_t hash = 0;
    };
    // The key of a frame name as the file writes it, or a null key where it
    // holds a reference (to be resolved first): one pass over the name.
    static Key plainKey(const char* name) {
        uint64_t hash = 0xcbf29ce484222325u;
        size_t length = 0;
        for (; name[length]; ++length) {
            if (name[length] == '&')
                return Key{};
            hash = (hash ^ uint8_t(name[length])) * 0x100000001b3u;
        }
        return finished(name, length, hash);
    }
    static Key key(const QByteArray& name) {
        return name.contains('\0') ? Key{} : hashed(name.constData(), size_t(name.size()));
    }
    // The key of a name without a zero byte.
    static Key key(const char* name, size_t length) { return hashed(name, length); }
    // Fetches ahead what a look-up of `key` reads: its first slot, then the
    // name and sprite that slot holds.
    void prefetchSlot(const Key& key) const {
        if (key.name)
            prefetchForRead(&slots_[size_t(key.hash) & mask_]);
    }
    void prefetchEntry(const Key& key) const {
        if (!key.name)
            return;
        const Slot& slot = slots_[size_t(key.hash) & mask_];
        if (slot.item) {
            prefetchForRead(names_.data() + slot.offset);
            prefetchForRead(slot.item);
        }
    }
    // The sprite of the key's name and the place of that name in the table,
    // the same for every key of one name; no sprite for a name none has.
    struct Found {
        const Sprite* sprite = nullptr;
        uint32_t place = 0;
    };
    Found lookUp(const Key& key) const {
        if (!key.name)
            return {};
        const Slot* slot = probe(key);
        return {slot->item, uint32_t(slot - slots_.data())};
    }
    // Looks up many keys (one animation's frames) in steps over all of them,
    // each fetching ahead what the next reads: their slots, then the names
    // and sprites those hold, then the look-ups.
    void lookUpAll(const std::vector<Key>& keys, std::vector<Found>& found) const {
        for (const Key& key : keys)
            prefetchSlot(key);
        for (const Key& key : keys)
            prefetchEntry(key);
        found.clear();
        for (const Key& key : keys)
            found.push_back(lookUp(key));
    }
    // The names by their places (empty where none).
    std::vector<QString> namesByPlace() const {
        std::vector<QString> names(slots_.size());
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].item)
                names[i] = slots_[i].item->SpriteName;
        return names;
    }

private:
    struct Slot {
        uint32_t tag = 0;
        uint32_t offset = 0;
        const Sprite* item = nullptr;
    };

    static Key hashed(const char* name, size_t length) {
        uint64_t hash = 0xcbf29ce484222325u;
        for (size_t i = 0; i < length; ++i)
            hash = (hash ^ uint8_t(name[i])) * 0x100000001b3u;
        return finished(name, length, hash);
    }
    static Key finished(const char* name, size_t length, uint64_t hash) {
        hash = (hash ^ length) * 0x100000001b3u;
        return Key{name, length, hash ^ (hash >> 29)};
    }
    // The slot holding the key's name, or the empty slot where it would go.
    Slot* probe(const Key& key) const {
        const uint32_t tag = uint32_t(key.hash >> 32);
        const char* const name = key.name;
        const size_t length = key.length;
        for (size_t i = size_t(key.hash) & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            // Names stand back to back, each ending in a zero byte: where
            // the key's length ends a name, a longer name never matches a
            // prefix; the comparison stays inside the block.
            if (!slot.item || (slot.tag == tag && slot.offset + length < names_.size() &&
                               names_[slot.offset + length] == 0 &&
                               std::memcmp(names_.data() + slot.offset, name, length) == 0))
                return const_cast<Slot*>(&slot);
        }
    }
    std::vector<Slot> slots_;
    std::vector<char> names_;
    size_t mask_ = 0;
};

// The text of the first `element` in the first bytes of a project file, read
// before the file is parsed: only when it stands there plainly (no markup, no
// reference, UTF-8), else an empty string. A guess; the parsed file decides.
QString guessElementText(const QByteArray& bytes, QByteArrayView element) {
    const QByteArrayView head =
        QByteArrayView(bytes).first(std::min(bytes.size(), qsizetype(65536)));
    const QByteArray open = '<' + element.toByteArray() + '>';
    const qsizetype start = head.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = head.indexOf('<', from);
    if (end < 0 || !head.sliced(end).startsWith("</" + element.toByteArray() + '>'))
        return {};
    const QByteArrayView text = head.sliced(from, end - from);
    if (text.contains('&') || !text.isValidUtf8())
        return {};
    return QString::fromUtf8(text);
}

// The frame name as the file writes it, when it is one run of text (every
// frame a program writes), or nullptr.
const char* plainText(pugi::xml_node element) {
    // The element's own text, unless more follows it.
    return element.first_child() ? nullptr : element.value();
}

// What a reading of the animations does with what it found, however the
// file is read: an animation's name cut to size, frames dropped where the
// pack has no sprite, its stop frame kept on its frame, all reported.
class AnimationBuilder {
public:
    // With `packed`, each animation's frames go there as PublishFrames
    // words (one list per animation read, in order), not into its Frames.
    AnimationBuilder(LoadReport* report, std::vector<std::vector<uint32_t>>* packed)
        : report_(report), packed_(packed) {}

    // How many frames were made: their identifiers are 0 up to this, in file order.
    int32_t frameCount() const { return nextFrameId_; }

protected:
    // Adds `animation`, named `fullName` in the file, to `loaded`; its
    // `frames` (as the file lists them) follow.
    Animation& startAnimation(std::vector<AnimationList::Entry>& loaded,
                              std::unique_ptr<Animation> animation, const QString& fullName,
                              size_t frames) {
        animation->Name = cutName(fullName, MaxAnimNameLength);
        Animation& anim = *animation;
        if (report_ && anim.Name != fullName)
            report_->namesCut << QStringLiteral("animation name \"%1\" cut to \"%2\": longer "
                                                "than %3 characters")
                                     .arg(fullName, anim.Name)
                                     .arg(MaxAnimNameLength);
        loaded.push_back(AnimationList::Entry{anim.Name, std::move(animation)});
        if (packed_) {
            packed_->emplace_back();
            packed_->back().reserve(frames);
        } else {
            anim.Frames.reserve(int(frames));
        }
        fileFrames_ = int32_t(frames);
        dropped_.clear();
        return anim;
    }

    // The frame at `position` in the file names no sprite of the pack.
    void dropFrame(int position, const QString& frameName, const QString& animName) {
        dropped_.emplace_back(position, frameName);
        if (report_) {
            report_->droppedFrames << QStringLiteral("frame \"%1\" of animation \"%2\" dropped: "
                                                     "no such sprite")
                                          .arg(frameName, animName);
            report_->removed.add(animName, frameName);
        }
    }

    // The next frame of `anim`, of `sprite`, whose name has `place` in the
    // sprite table.
    void addFrame(Animation& anim, const Sprite& sprite, uint32_t place, bool flipX, bool flipY) {
        if (packed_) {
            packed_->back().push_back(PublishFrames::word(place, flipX, flipY));
            ++nextFrameId_;
            return;
        }
        // The frame's name equals its sprite's: both share the sprite's
        // string, so a frame holds no text of its own.
        auto frame = makeFrame(sprite, nextFrameId_++);
        frame->FlipX = flipX;
        frame->FlipY = flipY;
        anim.Frames.append(sprite.SpriteName, std::move(frame));
    }

    void finishAnimation(Animation& anim) {
        const QString& name = anim.Name;
        // The stored position counts the frames as the file lists them.
        if (anim.StopOnFrame > fileFrames_ - 1) {
            if (report_)
                report_->stopFramesReset << QStringLiteral("stop frame %1 of animation \"%2\" "
                                                           "reset: beyond the last frame")
                                                .arg(anim.StopOnFrame)
                                                .arg(name);
            anim.StopOnFrame = -1;
            anim.ExcludeStopFrame = false;
        } else if (anim.StopOnFrame >= 0 && !dropped_.empty()) {
            followStopFrame(anim, name);
        }
        if (anim.StopOnFrame < 0) {
            // Any negative position means "none"; keep the one value the
            // editing commands know.
            anim.StopOnFrame = -1;
            anim.ExcludeStopFrame = false;
        }
    }

    bool packing() const { return packed_ != nullptr; }

private:
    // The stop frame stays on its frame when frames are dropped, as a reload
    // keeps it (the same rule, stopFrameAfterRemoval), and is cleared with
    // its frame; the file's number would otherwise name another frame.
    void followStopFrame(Animation& anim, const QString& name) {
        const int32_t stored = anim.StopOnFrame;
        int32_t stop = stored;
        for (auto drop = dropped_.rbegin(); drop != dropped_.rend(); ++drop)
            stop = stopFrameAfterRemoval(stop, drop->first);
        if (stop == stored)
            return;
        anim.StopOnFrame = stop;
        if (!report_)
            return;
        if (stop >= 0) {
            report_->stopFramesMoved << QStringLiteral("stop frame %1 of animation \"%2\" moved "
                                                       "to %3: frames before it were removed")
                                            .arg(stored)
                                            .arg(name)
                                            .arg(stop);
            return;
        }
        const auto gone = std::find_if(dropped_.begin(), dropped_.end(),
                                       [&](const auto& drop) { return drop.first == stored; });
        report_->stopFramesCleared
            << QStringLiteral("stop frame %1 of animation \"%2\" cleared: its frame \"%3\" was "
                              "removed")
                   .arg(stored)
                   .arg(name, gone != dropped_.end() ? gone->second : QString());
    }

    LoadReport* report_;
    std::vector<std::vector<uint32_t>>* packed_;
    // The animation read last: its frames as the file lists them, and the
    // positions and names of those dropped.
    int32_t fileFrames_ = 0;
    std::vector<std::pair<int, QString>> dropped_;
    int32_t nextFrameId_ = 0;
};

// Builds the animations of a document against the sprites of the pack being
// read, before the pack is put into the project: the picture decodes
// meanwhile.
class AnimationReader : public AnimationBuilder {
public:
    AnimationReader(const XmlDocument& document, const QString& fileName,
                    const SpriteBytesIndex& index, LoadReport* report,
                    std::vector<std::vector<uint32_t>>* packed)
        : AnimationBuilder(report, packed), document_(document), fileName_(fileName), index_(index),
          integer_(document, fileName) {}

    // Reads the ANIM elements from `first` up to `end` (exclusive; a null
    // node reads to the last) into `loaded`; what was read before a failure
    // stays there. With `release`, each element leaves the tree once read, so
    // the frames take the memory its nodes free (only where no other thread
    // reads the same tree).
    void readAll(pugi::xml_node first, pugi::xml_node end,
                 std::vector<AnimationList::Entry>& loaded, bool release) {
        for (pugi::xml_node node = first, next; node != end; node = next) {
            requireElement(document_, node, QStringLiteral("ANIM"), fileName_);
            requireAttributes(document_, node, 5, attributes_, fileName_);
            auto animation = std::make_unique<Animation>();
            animation->Loop = integer_(attributes_[0], node) != 0;
            const QString fullName = XmlDocument::value(attributes_[1]);
            animation->Speed = integer_(attributes_[2], node);
            animation->ExcludeStopFrame = integer_(attributes_[3], node) != 0;
            animation->StopOnFrame = integer_(attributes_[4], node);
            findFrames(node);
            Animation& anim = startAnimation(loaded, std::move(animation), fullName, nodes_.size());
            readFrames(anim);
            finishAnimation(anim);
            next = nextNode(node);
            if (release)
                node.parent().remove_child(node);
        }
    }

private:
    // First every frame's name is hashed and looked up, one step for all
    // frames of the animation before the next; then the frames are made in
    // file order, with the errors and reports of one pass.
    void findFrames(pugi::xml_node anim) {
        nodes_.clear();
        keys_.clear();
        for (pugi::xml_node node = anim.child("FRAME"); node; node = nextNode(node)) {
            const char* plain = node.type() == pugi::node_element ? plainText(node) : nullptr;
            nodes_.push_back(node);
            keys_.push_back(plain ? SpriteBytesIndex::plainKey(plain) : SpriteBytesIndex::Key{});
        }
        index_.lookUpAll(keys_, found_);
        // Each frame object takes a share of its sprite's name: its count of
        // shares is written next.
        if (!packing())
            for (const SpriteBytesIndex::Found& found : found_)
                if (found.sprite)
                    prefetchShareOf(found.sprite->SpriteName);
    }

    void readFrames(Animation& anim) {
        for (size_t position = 0; position < nodes_.size(); ++position) {
            const pugi::xml_node node = nodes_[position];
            requireElement(document_, node, QStringLiteral("FRAME"), fileName_);
            const SpriteBytesIndex::Found found =
                keys_[position].name
                    ? found_[position]
                    : index_.lookUp(SpriteBytesIndex::key(XmlDocument::text(node).toUtf8()));
            if (!found.sprite) {
                dropFrame(int(position), XmlDocument::text(node), anim.Name);
                continue;
            }
            requireAttributes(document_, node, 2, attributes_, fileName_);
            const bool flipX = integer_(attributes_[0], node) != 0;
            const bool flipY = integer_(attributes_[1], node) != 0;
            addFrame(anim, *found.sprite, found.place, flipX, flipY);
        }
    }

    const XmlDocument& document_;
    const QString& fileName_;
    const SpriteBytesIndex& index_;
    const IntegerReader integer_;
    std::vector<pugi::xml_attribute> attributes_;
    // The FRAME elements of the animation being read, their names' keys and
    // what the look-ups found.
    std::vector<pugi::xml_node> nodes_;
    std::vector<SpriteBytesIndex::Key> keys_;
    std::vector<SpriteBytesIndex::Found> found_;
};

// The animations of a document, read in parts: each part on its own thread
// into its own results, put together in file order afterwards.
struct AnimationsRead {
    std::vector<AnimationList::Entry> loaded;
    int32_t frameCount = 0;
    std::exception_ptr failure;
    // When read for publishing: each loaded animation's frames, and the
    // names their words point at.
    std::vector<std::vector<uint32_t>> packed;
    std::vector<QString> names;
};

struct AnimationPart {
    pugi::xml_node first;
    pugi::xml_node end;
    LoadReport report;
    AnimationsRead read;
};

void readPart(AnimationPart& part, const XmlDocument& document, const QString& fileName,
              const SpriteBytesIndex& index, bool reporting, bool packing, bool release) {
    AnimationReader reader(document, fileName, index, reporting ? &part.report : nullptr,
                           packing ? &part.read.packed : nullptr);
    try {
        reader.readAll(part.first, part.end, part.read.loaded, release);
    } catch (...) {
        part.read.failure = std::current_exception();
    }
    part.read.frameCount = reader.frameCount();
}

// Where the ANIM elements from `first` on split into `parts` runs of about
// the same size in the file: the starts of the runs after the first. The
// parsed elements point into the file's bytes, so the distance between two
// is the size of the first.
std::vector<pugi::xml_node> partStarts(pugi::xml_node first, int parts) {
    if (parts < 2)
        return {};
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node node = first; node; node = nextNode(node)) {
        // Anything but an element ends the run: the last part reads up to it
        // and reports it.
        if (node.type() != pugi::node_element)
            break;
        nodes.push_back(node);
    }
    std::vector<pugi::xml_node> starts;
    if (nodes.size() < 2)
        return starts;
    const char* const begin = nodes.front().name();
    const auto size = size_t(nodes.back().name() - begin);
    size_t next = 1;
    for (int part = 1; part < parts; ++part) {
        const size_t at = size * size_t(part) / size_t(parts);
        while (next < nodes.size() && size_t(nodes[next].name() - begin) < at)
            ++next;
        if (next >= nodes.size())
            break;
        starts.push_back(nodes[next++]);
    }
    return starts;
}

// The results of the parts put together in file order: frame identifiers
// counting on from part to part, the reports appended, and the first
// failure ending it, with what was read before it kept.
template <class Part> AnimationsRead mergeParts(std::vector<Part>& parts, LoadReport* report) {
    AnimationsRead all;
    size_t count = 0;
    for (const Part& part : parts)
        count += part.read.loaded.size();
    all.loaded.reserve(count);
    for (Part& part : parts) {
        if (all.frameCount > 0)
            for (const AnimationList::Entry& entry : part.read.loaded)
                for (const FrameList::Entry& frame : entry.object->Frames.entries())
                    frame.object->FrameId += all.frameCount;
        all.frameCount += part.read.frameCount;
        std::move(part.read.loaded.begin(), part.read.loaded.end(), std::back_inserter(all.loaded));
        std::move(part.read.packed.begin(), part.read.packed.end(), std::back_inserter(all.packed));
        if (report)
            report->append(part.report);
        if (part.read.failure) {
            all.failure = part.read.failure;
            break;
        }
    }
    return all;
}

// Reads the ANIM elements from `first` on, on up to `threads` threads. Frame
// identifiers count from 0 in file order, the reports list in file order,
// and a failure keeps what was read before it: the same results as one pass
// from the start. With `treeOnHeap`, a read in one part frees the tree as it
// goes (a tree in a block of its own gives nothing back that way). With
// `packing`, the frames are read as PublishFrames words.
AnimationsRead readAnimations(const XmlDocument& document, const QString& fileName,
                              pugi::xml_node first, const std::vector<SpriteList::Entry>& sprites,
                              LoadReport* report, int threads, bool treeOnHeap, bool packing) {
    const SpriteBytesIndex index(sprites);
    const std::vector<pugi::xml_node> starts = partStarts(first, threads);
    std::vector<AnimationPart> parts(starts.size() + 1);
    parts.front().first = first;
    for (size_t i = 0; i < starts.size(); ++i) {
        parts[i].end = starts[i];
        parts[i + 1].first = starts[i];
    }
    const bool reporting = report != nullptr;
    {
        std::vector<std::jthread> helpers;
        for (size_t i = 1; i < parts.size(); ++i)
            helpers.emplace_back([&, i] {
                readPart(parts[i], document, fileName, index, reporting, packing, false);
            });
        // Alone on the tree, the one part frees it as it goes.
        readPart(parts.front(), document, fileName, index, reporting, packing,
                 parts.size() == 1 && treeOnHeap);
    }

    AnimationsRead all = mergeParts(parts, report);
    if (packing)
        all.names = index.namesByPlace();
    return all;
}

// The fixed text of a project file as writeProject writes it, around the
// pack's two file names, the sort flag and the ANIM elements.
namespace layout {
constexpr QByteArrayView head1 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<BrevoFrameloProject>\n"
                                 "  <projectInfo version=\"1.00\">\n"
                                 "    <gfx_file>";
constexpr QByteArrayView head2 = "</gfx_file>\n    <def_file>";
constexpr QByteArrayView head3 = "</def_file>\n    <sort_animations>";
constexpr QByteArrayView head4 = "</sort_animations>\n  </projectInfo>\n";
constexpr QByteArrayView frameEnd = "</FRAME>\n";
constexpr QByteArrayView animEnd = "  </ANIM>\n";
constexpr QByteArrayView tail = "</BrevoFrameloProject>\n";
} // namespace layout

// A project file laid out exactly as writeProject lays it out, in printable
// ASCII without references, is read without a tree: its lines are matched
// as they stand. Anything else, from a comment to a tab, is left to the XML
// parser, which the reading below then gives the same results as.
namespace canonical {

using namespace layout;

// The bytes a run of plain text may hold: printable ASCII (no control
// character, nothing beyond 7 bits) but none of `excluded`.
struct Plain {
    explicit constexpr Plain(std::string_view excluded) {
        for (int c = 0x20; c < 0x7f; ++c)
            allowed[c] = excluded.find(char(c)) == std::string_view::npos;
    }
    bool allowed[256] = {};
};
constexpr Plain textBytes("&<>\"");     // element text
constexpr Plain attributeBytes("&<\""); // an attribute's value

// A run of plain text up to `end`, or nullptr.
const char* plainRun(const char* at, const char* limit, char end, const Plain& plain) {
    for (; at < limit && *at != end; ++at)
        if (!plain.allowed[static_cast<unsigned char>(*at)])
            return nullptr;
    return at < limit ? at : nullptr;
}

// Matches `literal` at `at`; the position after it, or nullptr.
const char* literal(const char* at, const char* limit, QByteArrayView literal) {
    if (limit - at < literal.size() || std::memcmp(at, literal.data(), size_t(literal.size())) != 0)
        return nullptr;
    return at + literal.size();
}

// A file name or element text as the writer leaves it: not empty, no space
// at either end, nothing escaped.
const char* plainText(const char* at, const char* limit, char end) {
    const char* stop = plainRun(at, limit, end, textBytes);
    if (!stop || stop == at || *at == ' ' || stop[-1] == ' ')
        return nullptr;
    return stop;
}

// `-?[0-9]{1,9}` up to the closing quote, as parseDecimal reads it.
const char* number(const char* at, const char* limit, int32_t& value) {
    const bool negative = at < limit && *at == '-';
    if (negative)
        ++at;
    int32_t result = 0;
    int digits = 0;
    // The quote must follow at most nine digits: no sum can overflow.
    for (; at < limit && *at >= '0' && *at <= '9' && digits < 9; ++at, ++digits)
        result = result * 10 + (*at - '0');
    if (digits == 0 || at >= limit || *at != '"')
        return nullptr;
    value = negative ? -result : result;
    return at + 1;
}

// A flag as xmlBoolean writes it; the position after it, or nullptr.
const char* flag(const char* at, const char* limit, bool& value) {
    for (const bool candidate : {true, false}) {
        if (const char* after = literal(at, limit, xmlBoolean(candidate))) {
            value = candidate;
            return after;
        }
    }
    return nullptr;
}

struct Head {
    QString gfxFile;
    QString defFile;
    bool sorted = true;
    const char* body = nullptr; // the first ANIM line
    const char* end = nullptr;  // where the closing root tag starts
};

std::optional<Head> head(const QByteArray& bytes) {
    const char* at = bytes.constData();
    const char* const limit = at + bytes.size();
    Head head;
    const char* gfx = literal(at, limit, head1);
    const char* gfxEnd = gfx ? plainText(gfx, limit, '<') : nullptr;
    const char* def = gfxEnd ? literal(gfxEnd, limit, head2) : nullptr;
    const char* defEnd = def ? plainText(def, limit, '<') : nullptr;
    const char* sort = defEnd ? literal(defEnd, limit, head3) : nullptr;
    if (!sort)
        return std::nullopt;
    const char* afterSort = flag(sort, limit, head.sorted);
    head.body = afterSort ? literal(afterSort, limit, head4) : nullptr;
    if (!head.body || limit - head.body < tail.size() ||
        QByteArrayView(limit - tail.size(), tail.size()) != tail)
        return std::nullopt;
    head.end = limit - tail.size();
    if (head.end < head.body)
        return std::nullopt;
    head.gfxFile = QString::fromLatin1(gfx, gfxEnd - gfx);
    head.defFile = QString::fromLatin1(def, defEnd - def);
    return head;
}

// Reads the ANIM lines of one run of the body in two passes: the lines are
// matched first, while the pack's definition may still be read; the frames
// are then built against its sprites.
class Reader : public AnimationBuilder {
public:
    Reader(LoadReport* report, std::vector<std::vector<uint32_t>>* packed)
        : AnimationBuilder(report, packed) {}

    // False where a line is not as the writer writes it.
    bool match(const char* at, const char* limit) {
        while (at < limit) {
            at = matchAnimation(at, limit);
            if (!at)
                return false;
        }
        return true;
    }

    void build(const SpriteBytesIndex& index, std::vector<AnimationList::Entry>& loaded) {
        for (Pending& pending : pending_) {
            const QString fullName =
                QString::fromLatin1(pending.name, pending.nameEnd - pending.name);
            Animation& anim =
                startAnimation(loaded, std::move(pending.animation), fullName, pending.lines);
            const Line* const lines = lines_.data() + pending.firstLine;
            keys_.clear();
            for (size_t i = 0; i < pending.lines; ++i)
                keys_.push_back(
                    SpriteBytesIndex::key(lines[i].name, size_t(lines[i].nameEnd - lines[i].name)));
            index.lookUpAll(keys_, found_);
            for (size_t position = 0; position < pending.lines; ++position) {
                const Line& line = lines[position];
                const SpriteBytesIndex::Found& found = found_[position];
                if (!found.sprite) {
                    dropFrame(int(position),
                              QString::fromLatin1(line.name, line.nameEnd - line.name), anim.Name);
                    continue;
                }
                addFrame(anim, *found.sprite, found.place, line.flipX, line.flipY);
            }
            finishAnimation(anim);
        }
    }

private:
    struct Line {
        const char* name;
        const char* nameEnd;
        bool flipX;
        bool flipY;
    };
    struct Pending {
        std::unique_ptr<Animation> animation;
        const char* name;
        const char* nameEnd;
        size_t firstLine;
        size_t lines;
    };

    const char* matchAnimation(const char* at, const char* limit) {
        auto animation = std::make_unique<Animation>();
        at = literal(at, limit, "  <ANIM loop=\"");
        at = at ? flag(at, limit, animation->Loop) : nullptr;
        at = at ? literal(at, limit, "\" name=\"") : nullptr;
        const char* name = at;
        at = at ? plainRun(at, limit, '"', attributeBytes) : nullptr;
        const char* nameEnd = at;
        at = at ? literal(at, limit, "\" speed=\"") : nullptr;
        at = at ? number(at, limit, animation->Speed) : nullptr;
        at = at ? literal(at, limit, " exclude=\"") : nullptr;
        at = at ? flag(at, limit, animation->ExcludeStopFrame) : nullptr;
        at = at ? literal(at, limit, "\" stoponframe=\"") : nullptr;
        at = at ? number(at, limit, animation->StopOnFrame) : nullptr;
        if (!at)
            return nullptr;
        const size_t firstLine = lines_.size();
        if (const char* empty = literal(at, limit, "/>\n")) {
            at = empty;
        } else {
            at = literal(at, limit, ">\n");
            while (at) {
                if (const char* close = literal(at, limit, animEnd)) {
                    at = close;
                    break;
                }
                at = matchFrame(at, limit);
            }
            if (!at || lines_.size() == firstLine)
                return nullptr;
        }
        pending_.push_back(
            Pending{std::move(animation), name, nameEnd, firstLine, lines_.size() - firstLine});
        return at;
    }

    const char* matchFrame(const char* at, const char* limit) {
        Line line{};
        // One of the writer's four FRAME tags.
        const char* tagEnd = nullptr;
        for (int flips = 0; flips < 4 && !tagEnd; ++flips) {
            line.flipX = flips & 2;
            line.flipY = flips & 1;
            tagEnd = literal(at, limit, frameStartTag(line.flipX, line.flipY));
        }
        at = tagEnd;
        line.name = at;
        at = at ? plainText(at, limit, '<') : nullptr;
        line.nameEnd = at;
        at = at ? literal(at, limit, frameEnd) : nullptr;
        if (at)
            lines_.push_back(line);
        return at;
    }

    std::vector<Pending> pending_;
    std::vector<Line> lines_;
    std::vector<SpriteBytesIndex::Key> keys_;
    std::vector<SpriteBytesIndex::Found> found_;
};

struct Part {
    const char* from = nullptr;
    const char* to = nullptr;
    bool matched = false;
    LoadReport report;
    AnimationsRead read;
};

// The animations of a file whose head is `head` against the sprites of
// `pack`, their frames as PublishFrames words, on up to `threads` threads;
// nothing when a line is not as the writer writes it or the pack's
// definition cannot be read.
std::optional<AnimationsRead> animations(const Head& head, TexturePackRead& pack,
                                         LoadReport* report, int threads) {
    // The body splits where a line starts an animation: in a file laid out
    // as written nothing else starts that way, and a run that does not read
    // whole sends the file to the parser.
    std::vector<Part> parts(1);
    parts.front().from = head.body;
    const auto size = head.end - head.body;
    for (int part = 1; part < threads && size > (1 << 20); ++part) {
        const QByteArrayView rest(head.body + size * part / threads,
                                  head.end - (head.body + size * part / threads));
        const qsizetype found = rest.indexOf("\n  <ANIM ");
        if (found < 0)
            break;
        const char* start = rest.data() + found + 1;
        if (start <= parts.back().from)
            continue;
        parts.back().to = start;
        parts.emplace_back().from = start;
    }
    parts.back().to = head.end;

    // The parts are matched while the pack's definition is read (its wait
    // taken by this thread once its own part is matched), then built against
    // the sprites' index. A part that fails either way sends the file to the
    // parser.
    std::vector<Reader> readers;
    readers.reserve(parts.size());
    for (Part& part : parts)
        readers.emplace_back(report ? &part.report : nullptr, &part.read.packed);
    const auto onEachPart = [&](const std::function<void(size_t)>& step,
                                const std::function<void()>& meanwhile) {
        std::vector<std::jthread> helpers;
        for (size_t i = 1; i < parts.size(); ++i)
            helpers.emplace_back([&, i] { step(i); });
        step(0);
        meanwhile();
    };
    std::optional<SpriteBytesIndex> index;
    onEachPart(
        [&](size_t i) {
            try {
                parts[i].matched = readers[i].match(parts[i].from, parts[i].to);
            } catch (...) {
                parts[i].matched = false;
            }
        },
        [&] {
            if (const std::vector<SpriteList::Entry>* sprites = pack.sprites())
                index.emplace(*sprites);
        });
    const auto allMatched = [&] {
        return std::all_of(parts.begin(), parts.end(),
                           [](const Part& part) { return part.matched; });
    };
    if (!index || !allMatched())
        return std::nullopt;
    onEachPart(
        [&](size_t i) {
            try {
                readers[i].build(*index, parts[i].read.loaded);
                parts[i].read.frameCount = readers[i].frameCount();
            } catch (...) {
                parts[i].matched = false;
            }
        },
        [] {});
    if (!allMatched())
        return std::nullopt;
    AnimationsRead all = mergeParts(parts, report);
    all.names = index->namesByPlace();
    return all;
}

} // namespace canonical

// The lines of one kind of finding for the report's text: each as a
// sentence, the first NamesShown of them, then how many more there are.
void appendSentences(QString& text, const QStringList& lines, const QString& more) {
    const qsizetype shown = std::min<qsizetype>(lines.size(), RemovedFramesReport::NamesShown);
    for (qsizetype i = 0; i < shown; ++i) {
        if (!text.isEmpty())
            text += u'\n';
        text += lines[i].at(0).toUpper() + lines[i].mid(1) + u'.';
    }
    if (lines.size() > shown)
        text += u'\n' + more.arg(lines.size() - shown);
}

} // namespace

QString LoadReport::text() const {
    QString text = removed.text();
    appendSentences(text, stopFramesMoved, QStringLiteral("And %1 more stop frames moved."));
    appendSentences(text, stopFramesCleared, QStringLiteral("And %1 more stop frames cleared."));
    appendSentences(text, namesCut, QStringLiteral("And %1 more animation names cut."));
    return escapeControlCharacters(text);
}

void LoadReport::append(const LoadReport& later) {
    droppedFrames += later.droppedFrames;
    stopFramesReset += later.stopFramesReset;
    stopFramesMoved += later.stopFramesMoved;
    stopFramesCleared += later.stopFramesCleared;
    namesCut += later.namesCut;
    removed.append(later.removed);
}

void CoreLoadHooks::setSortAnimations(bool sorted) {
    project_.Animations.setSorted(sorted);
}

void CoreLoadHooks::loadTexturePack(const QString&, TexturePackSnapshot pack) {
    startNewProject(project_);
    applyTexturePack(project_, std::move(pack));
}

PackLocation readProjectFile(const QString& fileName, Project& project, ProjectLoadHooks& hooks,
                             LoadReport* report) {
    return readProjectBytes(readFileBytes(fileName), fileName, QFileInfo(fileName).absolutePath(),
                            project, hooks, report);
}

PackLocation readProjectBytes(QByteArray bytes, const QString& fileName, QString folder,
                              Project& project, ProjectLoadHooks& hooks, LoadReport* report) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    constexpr int steps = 4;
    hooks.reached(1, steps);
    // When the first bytes name an image beside the file, reading the pack
    // starts before the file is parsed, so that the picture decodes meanwhile.
    // The parsed file decides: a pack read on a wrong guess is dropped.
    std::unique_ptr<TexturePackRead> pack;
    const QString gfxGuess = guessElementText(bytes, "gfx_file");
    if (!gfxGuess.isEmpty() &&
        packIsInFolder(folder, gfxGuess, guessElementText(bytes, "def_file"))) {
        hooks.readingTexturePack(folder + gfxGuess);
        pack = std::make_unique<TexturePackRead>(folder + gfxGuess, hooks.textureReading());
    }

    // While a picture decodes, a core is busy with it; a read without one has
    // the machine to itself.
    const int decoding = hooks.textureReading() != TextureReading::HeaderOnly ? 1 : 0;
    const int threads = std::clamp(int(std::thread::hardware_concurrency()) - decoding, 1, 4);

    // The animations read, and the pack put into the project.
    const auto finish = [&](AnimationsRead animations, const QString& imagePath) {
        hooks.reached(3, steps);
        hooks.loadTexturePack(imagePath, pack->finish());
        hooks.reached(4, steps);
        project.AnimProject.NextFrameId = animations.frameCount;
        if (PublishFrames* publish = hooks.publishFrames()) {
            publish->names = std::move(animations.names);
            for (size_t i = 0; i < animations.packed.size(); ++i)
                publish->frames[animations.loaded[i].object.get()] =
                    std::move(animations.packed[i]);
        }
        // Added in one step at the end (a sorted list sorts them once), also
        // when the load stops: the animations read so far stay.
        project.Animations.addAll(std::move(animations.loaded));
        if (animations.failure)
            std::rethrow_exception(animations.failure);
    };

    // A file read to be published, laid out as this program writes it, is
    // read without a tree, against the pack already being read.
    if (hooks.publishFrames() && pack) {
        if (const std::optional<canonical::Head> head = canonical::head(bytes);
            head && pack->imagePath() == folder + head->gfxFile &&
            packIsInFolder(folder, head->gfxFile, head->defFile)) {
            if (std::optional<AnimationsRead> animations =
                    canonical::animations(*head, *pack, report, threads)) {
                hooks.reached(2, steps);
                hooks.setSortAnimations(head->sorted);
                hooks.publishFrames()->readLineByLine = true;
                finish(std::move(*animations), pack->imagePath());
                PackLocation result;
                result.PackPath = folder;
                result.DefFile = head->defFile;
                result.GfxFile = head->gfxFile;
                result.ErrorCode = 0;
                return result;
            }
        }
    }

    // A tree to be read on several threads is dropped whole at the end and
    // may take a block of its own; one read on a single thread stays on the
    // heap, where its memory goes back as it is read.
    auto document = std::make_unique<XmlDocument>(
        std::move(bytes), QStringLiteral("The project file \"%1\"").arg(fileName), fileName,
        threads > 1 ? XmlTreeMemory::OwnBlock : XmlTreeMemory::Heap, threads);
    const pugi::xml_node root = document->root();
    hooks.reached(2, steps);

    const pugi::xml_node projectInfo = root.child("projectInfo");
    if (!projectInfo)
        throw invalidProject(fileName, QStringLiteral("there is no projectInfo element"));
    const QString gfxFile = requiredText(*document, projectInfo, "gfx_file", fileName);
    const QString defFile = requiredText(*document, projectInfo, "def_file", fileName);

    const pugi::xml_node sortNode = projectInfo.child("sort_animations");
    try {
        hooks.setSortAnimations(!sortNode || parseBoolean(XmlDocument::text(sortNode)));
    } catch (FrameloError& error) {
        throw error.locate(fileName, document->lineOf(sortNode));
    }

    PackLocation result;
    result.PackPath = folder;
    result.DefFile = defFile;
    result.GfxFile = gfxFile;
    if (!packIsInFolder(result.PackPath, gfxFile, defFile)) {
        result.ErrorCode = 1;
        return result;
    }
    result.ErrorCode = 0;

    // The picture decodes on a second thread while the animations are built
    // against the definition's sprites; the pack goes into the project when
    // both are done, its errors first.
    const QString imagePath = result.PackPath + gfxFile;
    if (!pack || pack->imagePath() != imagePath) {
        pack.reset();
        hooks.readingTexturePack(imagePath);
        pack = std::make_unique<TexturePackRead>(imagePath, hooks.textureReading());
    }
    AnimationsRead animations;
    if (const std::vector<SpriteList::Entry>* sprites = pack->sprites()) {
        animations =
            readAnimations(*document, fileName, root.child("ANIM"), *sprites, report, threads,
                           document->treeOnHeap(), hooks.publishFrames() != nullptr);
    }
    // The parsed file is not needed past this point; its memory goes back
    // before the picture is whole.
    document.reset();
    releaseFreeHeap();
    finish(std::move(animations), imagePath);
    return result;
}

namespace {

void writeProject(const AnimationList& animations, const QString& gfxFile, const QString& defFile,
                  bool sortAnimations, const ByteSink& sink, const TaskControl* control = nullptr) {
    // Every name is checked before the first byte is handed on.
    requireXmlSafe(gfxFile);
    requireXmlSafe(defFile);
    for (int a = 0; a < animations.count(); ++a) {
        requireXmlSafe(animations.text(a));
        const FrameList& frames = animations.object(a)->Frames;
        for (int f = 0; f < frames.count(); ++f)
            requireXmlSafe(frames.text(f));
    }
    PieceWriter writer(sink);
    QByteArray& out = writer.bytes();
    out += layout::head1;
    appendXmlText(out, gfxFile);
    out += layout::head2;
    appendXmlText(out, defFile);
    out += layout::head3;
    out += xmlBoolean(sortAnimations);
    out += layout::head4;
    for (int a = 0; a < animations.count(); ++a) {
        if (control && a % 64 == 0) {
            control->report(a, animations.count());
            control->checkCancelled(QStringLiteral("Saving cancelled."));
        }
        const Animation& anim = *animations.object(a);
        appendAnimStart(out, animations.text(a), anim, anim.StopOnFrame);
        if (anim.Frames.isEmpty()) {
            out += "\"/>\n";
        } else {
            out += "\">\n";
            for (int f = 0; f < anim.Frames.count(); ++f) {
                appendFrameStart(out, *anim.Frames.object(f));
                appendXmlText(out, anim.Frames.text(f));
                out += layout::frameEnd;
            }
            out += layout::animEnd;
        }
        writer.pass();
    }
    out += layout::tail;
    writer.finish();
}

} // namespace

QByteArray projectDocument(const AnimationList& animations, const QString& gfxFile,
                           const QString& defFile, bool sortAnimations) {
    return gatherPieces([&](const ByteSink& sink) {
        writeProject(animations, gfxFile, defFile, sortAnimations, sink);
    });
}

void writeProjectFile(const QString& fileName, const Project& project, const QString& gfxFile,
                      const QString& defFile, bool sortAnimations, const TaskControl* control) {
    writeFileAtomically(fileName, [&](const ByteSink& sink) {
        writeProject(project.Animations, gfxFile, defFile, sortAnimations, sink, control);
    });
}

bool packIsInFolder(const QString& folder, const QString& gfxFile, const QString& defFile) {
    const QDir dir(folder);
    return isPlainFileName(gfxFile) && isPlainFileName(defFile) &&
           QFileInfo(dir.filePath(gfxFile)).isFile() && QFileInfo(dir.filePath(defFile)).isFile();
}
