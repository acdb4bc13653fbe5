#include "formats/publish.h"

#include "formats/texturepack.h"
#include "formats/xmltext.h"
#include "platform/fileio.h"
#include "platform/largepages.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <charconv>
#include <utility>
#include <vector>

namespace {

const QString publishCancelled = QStringLiteral("Publishing cancelled.");

// Numbers kept by key in one flat table (a slot is one cache line or less,
// fetched ahead); number 0 marks an empty slot. Traits give the key's hash
// and equality.
template <class Key, class Traits> class FlatNumbers {
public:
    explicit FlatNumbers(size_t expected) {
        size_t capacity = 64;
        while (capacity < expected * 2)
            capacity *= 2;
        resize(capacity);
    }
    void prefetch(uint64_t hash) const { prefetchForRead(&slots_[slotOf(hash)]); }
    // The number of `key` (whose hash is `hash`), or 0 when it has none yet.
    int find(const Key& key, uint64_t hash) const {
        for (size_t i = slotOf(hash);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.number == 0)
                return 0;
            if (slot.tag == uint32_t(hash >> 32) && Traits::equal(slot.key, key))
                return slot.number;
        }
    }
    // Gives `key`, which has none yet, its number.
    void insert(const Key& key, uint64_t hash, int number) {
        if ((count_ + 1) * 2 > slots_.size())
            resize(slots_.size() * 2);
        place(Slot{key, uint32_t(hash >> 32), number}, hash);
        ++count_;
    }

private:
    struct Slot {
        Key key{};
        uint32_t tag = 0; // the hash's high half
        int number = 0;
    };
    size_t slotOf(uint64_t hash) const { return size_t((hash * 0x9E3779B97F4A7C15u) >> shift_); }
    void place(const Slot& slot, uint64_t hash) {
        size_t i = slotOf(hash);
        while (slots_[i].number != 0)
            i = (i + 1) & mask_;
        slots_[i] = slot;
    }
    void resize(size_t capacity) {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
        mask_ = capacity - 1;
        shift_ = 64 - std::countr_zero(capacity);
        for (const Slot& slot : old)
            if (slot.number != 0)
                place(slot, Traits::hash(slot.key));
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t count_ = 0;
};

// A name by the address of its characters: the frames of one sprite share
// its string, so most frames are numbered without reading their text.
struct ByAddress {
    static uint64_t hash(const QChar* key) { return uint64_t(reinterpret_cast<uintptr_t>(key)); }
    static bool equal(const QChar* a, const QChar* b) { return a == b; }
};

// A name by its characters, for the first frame of each string.
struct ByText {
    static uint64_t hash(QStringView key) { return qHash(key); }
    static bool equal(QStringView a, QStringView b) { return a == b; }
};

// The animations numbered for publishing: the USEDFRAMES entries, each
// animation's count of frames, and every frame in list order as a
// PublishFrames word whose place is the frame's number in USEDFRAMES.
struct Numbered {
    QByteArray usedFrames;
    std::vector<uint32_t> counts;
    std::vector<uint32_t> frames;

    // The number of a name met for the first time.
    int add(const QString& name) {
        requireXmlSafe(name);
        usedFrames += "    <FRAMENAME>";
        appendXmlText(usedFrames, name);
        usedFrames += "</FRAMENAME>\n";
        return ++named;
    }
    int named = 0;
};

// Frame objects numbered by their names.
Numbered numberByName(const AnimationList& animations) {
    // Frame name -> its number in USEDFRAMES: the first equal entry of the
    // table, by exact comparison, as a scan from the start would find it.
    // A name met again at the same address is known without reading its text.
    Numbered out;
    qsizetype frameCount = 0;
    for (int a = 0; a < animations.count(); ++a)
        frameCount += animations.object(a)->Frames.count();
    out.frames.reserve(static_cast<size_t>(frameCount));
    out.counts.reserve(size_t(animations.count()));
    const auto expected = size_t(std::min<qsizetype>(frameCount, 1 << 16));
    FlatNumbers<const QChar*, ByAddress> numbersByAddress(expected);
    FlatNumbers<QStringView, ByText> numbers(expected);
    // One animation at a time, in steps over all its frames, each fetching
    // ahead what the next reads: the places of the addresses; then, for a
    // string not met there, its hash and the place of its text; then the
    // numbers, in frame order.
    struct Pending {
        int number;
        uint64_t textHash;
    };
    std::vector<Pending> pending;
    for (int a = 0; a < animations.count(); ++a) {
        const auto& frames = animations.object(a)->Frames.entries();
        out.counts.push_back(uint32_t(frames.size()));
        for (const FrameList::Entry& frame : frames)
            numbersByAddress.prefetch(ByAddress::hash(frame.text.constData()));
        pending.clear();
        for (const FrameList::Entry& frame : frames) {
            const QChar* address = frame.text.constData();
            Pending next{numbersByAddress.find(address, ByAddress::hash(address)), 0};
            if (next.number == 0) {
                next.textHash = ByText::hash(frame.text);
                numbers.prefetch(next.textHash);
            }
            pending.push_back(next);
        }
        for (size_t f = 0; f < frames.size(); ++f) {
            const QString& name = frames[f].text;
            int number = pending[f].number;
            // A frame before it in this animation may have met the string.
            if (number == 0)
                number = numbersByAddress.find(name.constData(), ByAddress::hash(name.constData()));
            if (number == 0) {
                number = numbers.find(name, pending[f].textHash);
                if (number == 0) {
                    number = out.add(name);
                    // The frame keeps the string, so the view stays valid.
                    numbers.insert(name, pending[f].textHash, number);
                }
                numbersByAddress.insert(name.constData(), ByAddress::hash(name.constData()),
                                        number);
            }
            const Frame& frame = *frames[f].object;
            out.frames.push_back(PublishFrames::word(uint32_t(number), frame.FlipX, frame.FlipY));
        }
    }
    return out;
}

// Frames read as words, numbered by the places of their names: one name,
// one place.
Numbered numberByPlace(const AnimationList& animations, const PublishFrames& read) {
    Numbered out;
    std::vector<const std::vector<uint32_t>*> lists;
    lists.reserve(size_t(animations.count()));
    size_t frameCount = 0;
    for (int a = 0; a < animations.count(); ++a) {
        const auto found = read.frames.find(animations.object(a));
        lists.push_back(found != read.frames.end() ? &found->second : nullptr);
        frameCount += lists.back() ? lists.back()->size() : 0;
    }
    out.counts.reserve(lists.size());
    out.frames.reserve(frameCount);
    std::vector<int> numbers(read.names.size(), 0);
    for (const std::vector<uint32_t>* frames : lists) {
        out.counts.push_back(frames ? uint32_t(frames->size()) : 0);
        if (!frames)
            continue;
        for (const uint32_t word : *frames) {
            const uint32_t place = word >> 2;
            int& number = numbers[place];
            if (number == 0)
                number = out.add(read.names[place]);
            out.frames.push_back(uint32_t(number) << 2 | (word & 3));
        }
    }
    return out;
}

void writePublished(const AnimationList& animations, const Numbered& numbered, const ByteSink& sink,
                    const TaskControl* control = nullptr) {
    // The names of the animations written are checked, too, before the first
    // byte is handed on.
    for (int a = 0; a < animations.count(); ++a)
        if (numbered.counts[size_t(a)] > 0)
            requireXmlSafe(animations.text(a));

    PieceWriter writer(sink);
    QByteArray& out = writer.bytes();
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<BREVOFRAMELO v=\"100\">\n";
    if (numbered.usedFrames.isEmpty()) {
        out += "  <USEDFRAMES/>\n";
    } else {
        out += "  <USEDFRAMES>\n";
        out += numbered.usedFrames;
        out += "  </USEDFRAMES>\n";
    }
    const uint32_t* next = numbered.frames.data();
    for (int a = 0; a < animations.count(); ++a) {
        if (control && a % 64 == 0) {
            control->report(a, animations.count());
            control->checkCancelled(publishCancelled);
        }
        const uint32_t count = numbered.counts[size_t(a)];
        if (count == 0)
            continue;
        const Animation& anim = *animations.object(a);
        // The published file counts frames from one.
        appendAnimStart(out, animations.text(a), anim,
                        anim.StopOnFrame < 0 ? -1 : anim.StopOnFrame + 1);
        out += "\">\n";
        // Written in place, into room for the longest lines, for a project's
        // many frames.
        constexpr QByteArrayView end = "</FRAME>\n";
        constexpr qsizetype longestLine = 34 + 11 + end.size();
        const qsizetype start = out.size();
        out.resize(start + qsizetype(count) * longestLine);
        char* at = out.data() + start;
        for (const uint32_t* const last = next + count; next != last; ++next) {
            const QByteArrayView tag = frameStartTag(*next & 2, *next & 1);
            at = std::copy(tag.begin(), tag.end(), at);
            at = std::to_chars(at, at + 11, *next >> 2).ptr;
            at = std::copy(end.begin(), end.end(), at);
        }
        out.resize(at - out.constData());
        out += "  </ANIM>\n";
        writer.pass();
    }
    out += "</BREVOFRAMELO>\n";
    writer.finish();
}

} // namespace

QByteArray publishedDocument(const AnimationList& animations) {
    const Numbered numbered = numberByName(animations);
    return gatherPieces([&](const ByteSink& sink) { writePublished(animations, numbered, sink); });
}

void publishAnimations(const QString& FileName, const AnimationList& animations,
                       const TaskControl* control) {
    writeFileAtomically(FileName, [&](const ByteSink& sink) {
        writePublished(animations, numberByName(animations), sink, control);
    });
}

QByteArray publishedDocument(const AnimationList& animations, const PublishFrames& frames) {
    const Numbered numbered = numberByPlace(animations, frames);
    return gatherPieces([&](const ByteSink& sink) { writePublished(animations, numbered, sink); });
}

void publishAnimations(const QString& FileName, const AnimationList& animations,
                       const PublishFrames& frames) {
    writeFileAtomically(FileName, [&](const ByteSink& sink) {
        writePublished(animations, numberByPlace(animations, frames), sink);
    });
}

QString publishTargetPath(const QString& chosen) {
    return replaceExtension(chosen, QStringLiteral(".bfa"));
}
