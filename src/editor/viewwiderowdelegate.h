#pragma once

#include <QStyledItemDelegate>

// Plain text rows as wide as the view, never wider: a long name is elided
// (in the middle, by the view's textElideMode) instead of widening the list
// and hiding behind a horizontal scroll bar.
class ViewWideRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(1, QStyledItemDelegate::sizeHint(option, index).height());
    }
};
