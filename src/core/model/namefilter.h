#pragma once

#include "model/model.h"

#include <QString>
#include <QStringView>

#include <vector>

// What the sprite explorer's filter field asks for: names that contain the
// typed text anywhere, letter case ignored, where `*` stands for any run of
// characters (also none) and `?` for exactly one. An empty pattern matches
// every name.
class NameFilter {
public:
    NameFilter() = default;
    explicit NameFilter(const QString& pattern);

    bool isEmpty() const { return parts_.empty(); }
    bool matches(QStringView name) const;

private:
    // The pattern cut at its stars, case-folded; each part must be found in
    // order, `?` standing for any one character inside a part.
    std::vector<QString> parts_;
};

// Positions in `sprites` of the names the filter lets through, ascending;
// only those of `among` (ascending) when given.
std::vector<int> matchingRows(const SpriteList& sprites, const NameFilter& filter,
                              const std::vector<int>* among = nullptr);

// True when every name `longer` matches is also matched by `shorter`: the
// longer pattern is the shorter one with characters typed after it. Typing
// on then only needs to look at the names that matched before.
bool narrows(const QString& shorter, const QString& longer);
