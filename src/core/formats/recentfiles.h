#pragma once

#include <QString>
#include <QStringList>

// The recent-files list, kept in the section "History Files" of the settings
// file as File0=, File1=, ... holding full paths, oldest first. The list is
// shown sorted by full path. Whenever the list holds more than ten (an eleventh
// file added, or a longer list read from the file), entries whose file is gone
// make room first, then the entry added longest ago, so that a file just
// opened is never the one dropped.
class RecentFiles {
public:
    static constexpr int MaxEntries = 10;
    static inline const QString Section = QStringLiteral("History Files");

    // localPath: files lying directly in this folder are shown by bare name.
    // Reads the list from iniPath at once; an absent or garbled file gives an
    // empty list.
    RecentFiles(const QString& iniPath, const QString& localPath);

    // Re-reads the list, from now on from and to iniPath.
    void load(const QString& iniPath);

    // Adds a file (made absolute; one already listed only becomes the newest)
    // and saves the list at once, every other section of the settings file
    // kept as it was. A failed write throws unableToCreate(iniPath) and leaves
    // both the file and the list unchanged; a settings file that exists but
    // cannot be read throws unableToOpen(iniPath).
    void addRecentFile(const QString& path);

    // All entries, sorted by full path (letter case counts).
    QStringList entries() const;
    // The entries whose file still exists, sorted: what the menu shows.
    QStringList visibleEntries() const;
    // The bare file name for a file directly in localPath, else the full path.
    QString displayName(const QString& fullPath) const;

    const QString& iniPath() const { return iniPath_; }
    const QString& localPath() const { return localPath_; }
    void setLocalPath(const QString& localPath);

private:
    QString iniPath_;
    QString localPath_; // cleaned, without trailing separator; empty for none
    QStringList byAge_; // full paths, oldest first
};
