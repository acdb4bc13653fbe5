/*
 * A flat list model that shows only the pack's sprites whose names match a pattern, held as an
 * ascending vector of pack positions. Each change of pattern or of the source's rows rebuilds that
 * vector and resets the model, then emits refiltered(). typed_ remembers the rows found for each
 * longer pattern typed so far, so a longer pattern searches only earlier matches and a shorter one
 * can reuse a stored result. Data, flags and drag data all go through mapToSource().
 */
#include "spritefiltermodel.h"

#include <QMimeData>

#include <algorithm>

SpriteFilterModel::SpriteFilterModel(SpriteListModel* source, QObject* parent)
    : QAbstractListModel(parent), source_(source) {
    // Sprites come and go with whole packs; a change of rows of any kind is
    // rare enough to be filtered again from the start.
    const auto again = [this] {
        typed_.clear();
        refilter();
    };
    connect(source, &QAbstractItemModel::modelReset, this, again);
    connect(source, &QAbstractItemModel::rowsInserted, this, again);
    connect(source, &QAbstractItemModel::rowsRemoved, this, again);
    connect(source, &QAbstractItemModel::rowsMoved, this, again);
    connect(source, &QAbstractItemModel::layoutChanged, this, again);
    // A change of sprite data keeps the same rows and is passed on as a change of every shown row.
    connect(source, &QAbstractItemModel::dataChanged, this, [this] {
        if (!rows_.empty())
            emit dataChanged(index(0), index(int(rows_.size()) - 1));
    });
    refilter();
}

void SpriteFilterModel::setPattern(const QString& pattern) {
    // Setting the same pattern again does no work and emits nothing.
    if (pattern == pattern_)
        return;
    pattern_ = pattern;
    filter_ = NameFilter(pattern);
    refilter();
}

void SpriteFilterModel::refilter() {
    beginResetModel();
    const SpriteList* sprites = source_->list();
    // Stored entries are dropped from the end until the last one narrows() to the current pattern,
    // so the cache holds only patterns on the way to this one.
    while (!typed_.empty() && !narrows(typed_.back().first, pattern_))
        typed_.pop_back();
    if (!sprites) {
        rows_.clear();
    } else if (!typed_.empty() && typed_.back().first == pattern_) {
        rows_ = typed_.back().second;
    } else {
        // Searches only the last stored pattern's rows when there is one. The empty pattern
        // matches all sprites and is never stored.
        rows_ = matchingRows(*sprites, filter_, typed_.empty() ? nullptr : &typed_.back().second);
        if (!pattern_.isEmpty())
            typed_.emplace_back(pattern_, rows_);
    }
    endResetModel();
    emit refiltered();
}

int SpriteFilterModel::mapToSource(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : -1;
}

int SpriteFilterModel::mapFromSource(int spriteRow) const {
    // Binary search; this relies on rows_ staying in ascending pack order.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), spriteRow);
    return it != rows_.end() && *it == spriteRow ? int(it - rows_.begin()) : -1;
}

int SpriteFilterModel::sourceCount() const {
    return source_->rowCount();
}

int SpriteFilterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SpriteFilterModel::data(const QModelIndex& index, int role) const {
    const int row = mapToSource(index.isValid() ? index.row() : -1);
    if (row < 0)
        return {};
    return source_->data(source_->index(row), role);
}

Qt::ItemFlags SpriteFilterModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList SpriteFilterModel::mimeTypes() const {
    return {SpriteRowsMimeType, QStringLiteral("text/plain")};
}

QMimeData* SpriteFilterModel::mimeData(const QModelIndexList& indexes) const {
    // Sorted and made unique, so the drag lists each sprite once, in pack order.
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        if (const int row = mapToSource(index.row()); row >= 0)
            rows.push_back(row);
    // Pack order, whatever order the view hands them in.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList numbers;
    QStringList names;
    const SpriteList* sprites = source_->list();
    for (int row : rows) {
        numbers.append(QString::number(row));
        // A name is added only for a valid row, so the text list can be shorter than the number
        // list.
        if (sprites && sprites->isValid(row))
            names.append(sprites->text(row));
    }
    auto* mime = new QMimeData;
    mime->setData(SpriteRowsMimeType, numbers.join(QLatin1Char('\n')).toUtf8());
    mime->setText(names.join(QLatin1Char('\n')));
    return mime;
}
