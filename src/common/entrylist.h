#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// Told about every change of an EntryList, before and after it, so that an
// item model can forward the change to its views (begin/end row calls).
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
// is one reversible operation and is reported to the observer.
template <class T>
class EntryList {
public:
    struct Entry {
        QString text;
        std::unique_ptr<T> object;
    };

    EntryList() = default;
    EntryList(const EntryList&) = delete;
    EntryList& operator=(const EntryList&) = delete;
    virtual ~EntryList() {
        if (observer_)
            observer_->listDestroyed();
    }

    void setObserver(ListObserver* observer) { observer_ = observer; }
    ListObserver* observer() const { return observer_; }

    int count() const { return static_cast<int>(entries_.size()); }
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
        if (observer_)
            observer_->beginInsert(position, position);
        entries_.insert(entries_.begin() + position, Entry{std::move(text), std::move(object)});
        if (observer_)
            observer_->endInsert();
        return position;
    }
    int append(QString text, std::unique_ptr<T> object) {
        return insert(count(), std::move(text), std::move(object));
    }

    // Removes entry i and hands its object back to the caller.
    std::unique_ptr<T> take(int i) {
        if (observer_)
            observer_->beginRemove(i, i);
        std::unique_ptr<T> object = std::move(entries_[static_cast<size_t>(i)].object);
        entries_.erase(entries_.begin() + i);
        if (observer_)
            observer_->endRemove();
        return object;
    }
    void remove(int i) { take(i); }

    void move(int from, int to) {
        if (from == to)
            return;
        if (observer_)
            observer_->beginMove(from, to);
        Entry entry = std::move(entries_[static_cast<size_t>(from)]);
        entries_.erase(entries_.begin() + from);
        entries_.insert(entries_.begin() + to, std::move(entry));
        if (observer_)
            observer_->endMove();
    }

    void setText(int i, QString text) {
        entries_[static_cast<size_t>(i)].text = std::move(text);
        notifyChanged(i);
    }

    // Reports a change of the object at i (a flag, a rectangle) to the views.
    void notifyChanged(int i) const {
        if (observer_)
            observer_->changed(i, i);
    }
    void notifyAllChanged() const {
        if (observer_ && !entries_.empty())
            observer_->changed(0, count() - 1);
    }

    void clear() {
        if (entries_.empty())
            return;
        if (observer_)
            observer_->beginReset();
        entries_.clear();
        if (observer_)
            observer_->endReset();
    }

    // Replaces the whole content in one step (one reset for the views).
    void replaceAll(std::vector<Entry> entries) {
        if (observer_)
            observer_->beginReset();
        entries_ = std::move(entries);
        if (observer_)
            observer_->endReset();
    }

protected:
    std::vector<Entry>& mutableEntries() { return entries_; }

private:
    std::vector<Entry> entries_;
    ListObserver* observer_ = nullptr;
};
