#pragma once

#include "model/model.h"

#include <QAbstractListModel>

// Shows one of the core's entry lists to a view. Every change of the list
// arrives through ListObserver and is forwarded as Qt's begin/end row calls,
// so the view never holds a second copy of the entries.
template <class T> class EntryListModel : public QAbstractListModel, public ListObserver {
public:
    explicit EntryListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    ~EntryListModel() override { detach(); }

    EntryList<T>* list() const { return list_; }
    void setList(EntryList<T>* list) {
        if (list == list_)
            return;
        beginResetModel();
        detach();
        list_ = list;
        if (list_)
            list_->addObserver(this);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || !list_ ? 0 : list_->count();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!list_ || !index.isValid() || !list_->isValid(index.row()))
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return list_->text(index.row());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
               Qt::ItemIsDropEnabled;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    // ListObserver
    void beginReset() override { beginResetModel(); }
    void endReset() override { endResetModel(); }
    void beginInsert(int first, int last) override { beginInsertRows({}, first, last); }
    void endInsert() override { endInsertRows(); }
    void beginRemove(int first, int last) override { beginRemoveRows({}, first, last); }
    void endRemove() override { endRemoveRows(); }
    void beginMove(int from, int to) override {
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    }
    void endMove() override { endMoveRows(); }
    void changed(int first, int last) override { emit dataChanged(index(first), index(last)); }
    void listDestroyed() override {
        beginResetModel();
        list_ = nullptr;
        endResetModel();
    }

private:
    void detach() {
        if (list_)
            list_->removeObserver(this);
        list_ = nullptr;
    }

    EntryList<T>* list_ = nullptr;
};

using AnimationListModel = EntryListModel<Animation>;
using SpriteListModel = EntryListModel<Sprite>;

// The frames of the animation shown in the frame list.
class FrameListModel : public EntryListModel<Frame> {
public:
    // True for the stop frame's row.
    static constexpr int StopFrameRole = Qt::UserRole + 1;

    explicit FrameListModel(QObject* parent = nullptr) : EntryListModel(parent) {}

    Animation* animation() const { return animation_; }
    void setAnimation(Animation* animation) {
        animation_ = animation;
        setList(animation ? &animation->Frames : nullptr);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == StopFrameRole)
            return animation_ && list() && index.row() == animation_->StopOnFrame;
        return EntryListModel::data(index, role);
    }
    void listDestroyed() override {
        animation_ = nullptr;
        EntryListModel::listDestroyed();
    }

private:
    Animation* animation_ = nullptr;
};
