#pragma once

#include "model/namefilter.h"

#include <QAbstractListModel>

#include <vector>

#include "listmodels.h"

// The sprite list as the explorer shows it: only the sprites whose names the
// filter lets through, in pack order. Rows here map to positions in the
// pack's sprite list through mapToSource(); the pack's list stays the one
// source of truth, and any change of its rows filters it afresh.
class SpriteFilterModel : public QAbstractListModel {
    Q_OBJECT

public:
    SpriteFilterModel(SpriteListModel* source, QObject* parent = nullptr);

    void setPattern(const QString& pattern);
    const QString& pattern() const { return pattern_; }

    // Position in the pack's sprite list of a shown row (-1 outside).
    int mapToSource(int row) const;
    // The shown row of a sprite, -1 while the filter hides it.
    int mapFromSource(int spriteRow) const;
    // The sprites in the pack, shown or not.
    int sourceCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

signals:
    // The shown rows were worked out again (a new pattern or a new pack).
    void refiltered();

private:
    void refilter();

    SpriteListModel* source_;
    QString pattern_;
    NameFilter filter_;
    std::vector<int> rows_;
    // The rows of each shorter pattern typed on the way to this one, so that
    // typing on filters only what matched before and taking characters back
    // filters nothing. Emptied whenever the pack's rows change.
    std::vector<std::pair<QString, std::vector<int>>> typed_;
};

// The MIME type of sprites dragged out of the explorer: their positions in
// the pack's sprite list, as decimal text one a line.
inline const QString SpriteRowsMimeType = QStringLiteral("application/x-framelo-sprite-rows");
