#include "model/namefilter.h"

#include <numeric>

namespace {

// Folding one character at a time keeps a keystroke over 50,000 names free of
// a string copy per name; characters outside the BMP compare as they stand.
inline char16_t folded(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u;
    return c.toCaseFolded().unicode();
}

// True when `part` (already folded) matches `name` at `at`.
bool matchesAt(QStringView name, qsizetype at, const QString& part) {
    for (qsizetype k = 0; k < part.size(); ++k) {
        const QChar p = part.at(k);
        if (p != QLatin1Char('?') && folded(name.at(at + k)) != p.unicode())
            return false;
    }
    return true;
}

} // namespace

NameFilter::NameFilter(const QString& pattern) {
    for (QString part : pattern.split(QLatin1Char('*'), Qt::SkipEmptyParts)) {
        // Folded as the names are, one character at a time.
        for (QChar& c : part)
            c = QChar(folded(c));
        parts_.push_back(part);
    }
    // "*" alone asks for nothing more than the empty pattern does.
}

bool NameFilter::matches(QStringView name) const {
    // Each part at its earliest place: what comes after it has the most
    // room, so a later part that fits anywhere is found.
    qsizetype from = 0;
    for (const QString& part : parts_) {
        const qsizetype last = name.size() - part.size();
        qsizetype at = from;
        while (at <= last && !matchesAt(name, at, part))
            ++at;
        if (at > last)
            return false;
        from = at + part.size();
    }
    return true;
}

std::vector<int> matchingRows(const SpriteList& sprites, const NameFilter& filter,
                              const std::vector<int>* among) {
    if (among && !filter.isEmpty()) {
        std::vector<int> rows;
        for (int i : *among)
            if (sprites.isValid(i) && filter.matches(sprites.text(i)))
                rows.push_back(i);
        return rows;
    }
    std::vector<int> rows;
    if (filter.isEmpty()) {
        rows.resize(size_t(sprites.count()));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    for (int i = 0; i < sprites.count(); ++i)
        if (filter.matches(sprites.text(i)))
            rows.push_back(i);
    return rows;
}

bool narrows(const QString& shorter, const QString& longer) {
    // Characters added to the last part only make it harder to find (a star
    // adds nothing, a question mark one more character to find); the parts
    // before stay where they were found.
    return longer.startsWith(shorter);
}
