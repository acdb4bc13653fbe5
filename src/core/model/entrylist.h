#pragma once

#include <QString>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// Told about every change of an EntryList, before and after it, so that an
// item model can forward the change to its views (begin/end row calls), and
// the preview or a second view of the same entries can follow it.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void beginInsert(int /*first*/, int /*last*/) {}
    virtual void endInsert() {}
    virtual void beginRemove(int /*first*/, int /*last*/) {}
    virtual void endRemove() {}
    // Moves one entry from position `from` to position `to` (final position).
    virtual void beginMove(int /*from*/, int /*to*/) {}
    virtual void endMove() {}
    virtual void changed(int /*first*/, int /*last*/) {}
    // The list is being destroyed: forget it.
    virtual void listDestroyed() {}
};

// An ordered list of entries, each a text and an owned object: the shape of
// the program's three collections (animations, frames, sprites). Every change
// is one reversible operation and is reported to every observer, in the order
// they were added.
template <class T> class EntryList {
public:
    struct Entry {
        QString text;
        std::unique_ptr<T> object;
    };

    EntryList() = default;
    EntryList(const EntryList&) = delete;
    EntryList& operator=(const EntryList&) = delete;
    virtual ~EntryList() {
        // An observer may let go of the list from inside the call.
        const std::vector<ListObserver*> observers = observers_;
        for (ListObserver* observer : observers)
            observer->listDestroyed();
    }

    void addObserver(ListObserver* observer) {
        if (observer && !hasObserver(observer))
            observers_.push_back(observer);
    }
    void removeObserver(ListObserver* observer) {
        observers_.erase(std::remove(observers_.begin(), observers_.end(), observer),
                         observers_.end());
    }
    bool hasObserver(const ListObserver* observer) const {
        return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
    }

    int count() const { return static_cast<int>(entries_.size()); }
    // Room for `n` entries, so that a list filled in one go holds no spare.
    void reserve(int n) { entries_.reserve(static_cast<size_t>(n)); }
    bool isEmpty() const { return entries_.empty(); }
    bool isValid(int i) const { return i >= 0 && i < count(); }
    const QString& text(int i) const { return entries_[static_cast<size_t>(i)].text; }
    T* object(int i) const { return entries_[static_cast<size_t>(i)].object.get(); }
    const std::vector<Entry>& entries() const { return entries_; }

    // Position of the first entry whose text equals `text` exactly, or -1.
    int indexOfText(const QString& text) const {
        for (int i = 0; i < count(); ++i)
            if (entries_[static_cast<size_t>(i)].text == text)
                return i;
        return -1;
    }
    int indexOfObject(const T* object) const {
        for (int i = 0; i < count(); ++i)
            if (entries_[static_cast<size_t>(i)].object.get() == object)
                return i;
        return -1;
    }

    int insert(int position, QString text, std::unique_ptr<T> object) {
        tell([&](ListObserver& o) { o.beginInsert(position, position); });
        entries_.insert(entries_.begin() + position, Entry{std::move(text), std::move(object)});
        tell([](ListObserver& o) { o.endInsert(); });
        return position;
    }
    int append(QString text, std::unique_ptr<T> object) {
        return insert(count(), std::move(text), std::move(object));
    }

    // Removes entry i and hands its object back to the caller.
    std::unique_ptr<T> take(int i) {
        tell([&](ListObserver& o) { o.beginRemove(i, i); });
        std::unique_ptr<T> object = std::move(entries_[static_cast<size_t>(i)].object);
        entries_.erase(entries_.begin() + i);
        tell([](ListObserver& o) { o.endRemove(); });
        return object;
    }
    void remove(int i) { take(i); }
    // Removes entry i and hands its text and object back to the caller.
    Entry takeEntry(int i) {
        QString text = entries_[static_cast<size_t>(i)].text;
        return Entry{std::move(text), take(i)};
    }

    void move(int from, int to) {
        if (from == to)
            return;
        tell([&](ListObserver& o) { o.beginMove(from, to); });
        Entry entry = std::move(entries_[static_cast<size_t>(from)]);
        entries_.erase(entries_.begin() + from);
        entries_.insert(entries_.begin() + to, std::move(entry));
        tell([](ListObserver& o) { o.endMove(); });
    }

    void setText(int i, QString text) {
        entries_[static_cast<size_t>(i)].text = std::move(text);
        notifyChanged(i);
    }

    // Reports a change of the object at i (a flag, a rectangle) to the views.
    void notifyChanged(int i) const {
        tell([&](ListObserver& o) { o.changed(i, i); });
    }
    void notifyAllChanged() const {
        if (!entries_.empty())
            tell([&](ListObserver& o) { o.changed(0, count() - 1); });
    }

    void clear() {
        if (entries_.empty())
            return;
        tell([](ListObserver& o) { o.beginReset(); });
        entries_.clear();
        tell([](ListObserver& o) { o.endReset(); });
    }

    // Replaces the whole content in one step (one reset for the views).
    void replaceAll(std::vector<Entry> entries) { swapEntries(std::move(entries)); }
    // The same, handing the previous content back (one reset for the views).
    std::vector<Entry> swapEntries(std::vector<Entry> entries) {
        tell([](ListObserver& o) { o.beginReset(); });
        std::swap(entries_, entries);
        tell([](ListObserver& o) { o.endReset(); });
        return entries;
    }

protected:
    std::vector<Entry>& mutableEntries() { return entries_; }

private:
    template <class F> void tell(F&& call) const {
        // By index: an observer may add or remove observers from inside a call.
        for (size_t i = 0; i < observers_.size(); ++i)
            call(*observers_[i]);
    }

    std::vector<Entry> entries_;
    std::vector<ListObserver*> observers_;
};
