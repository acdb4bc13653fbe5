#include "formats/recentfiles.h"

#include "formats/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {

QString absolutePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString fileKey(int number) {
    return QStringLiteral("File%1").arg(number);
}

// Cuts a list (oldest first) to the maximum. Entries whose file is gone go
// first, so that they never cost a live entry its place; then the oldest. The
// newest entry always stays: it is the file just opened.
void cutToMaximum(QStringList& list) {
    for (qsizetype i = 0; list.size() > RecentFiles::MaxEntries && i < list.size() - 1;) {
        if (QFileInfo::exists(list.at(i)))
            ++i;
        else
            list.removeAt(i);
    }
    while (list.size() > RecentFiles::MaxEntries)
        list.removeFirst();
}

} // namespace

RecentFiles::RecentFiles(const QString& iniPath, const QString& localPath) {
    setLocalPath(localPath);
    load(iniPath);
}

void RecentFiles::setLocalPath(const QString& localPath) {
    localPath_ = localPath.isEmpty() ? QString() : QDir::cleanPath(QDir(localPath).absolutePath());
}

void RecentFiles::load(const QString& iniPath) {
    iniPath_ = iniPath;
    byAge_.clear();
    const IniFile ini = IniFile::read(iniPath);

    // Keys other than File<n> are not ours; numbers give the age order even
    // when the file was edited by hand.
    static const QRegularExpression fileKeyPattern(QStringLiteral("^File(\\d{1,9})$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    std::map<int, QString> byNumber;
    for (const QString& key : ini.keys(Section)) {
        const QRegularExpressionMatch match = fileKeyPattern.match(key);
        if (match.hasMatch())
            byNumber.emplace(match.captured(1).toInt(), ini.value(Section, key));
    }
    for (const auto& entry : byNumber) {
        const QString& path = entry.second;
        if (path.isEmpty())
            continue;
        byAge_.removeAll(path);
        byAge_ << path;
    }
    cutToMaximum(byAge_);
}

void RecentFiles::addRecentFile(const QString& path) {
    // A line break cannot be stored in the settings file.
    if (path.isEmpty() || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return;
    const QString added = absolutePath(path);
    QStringList list = byAge_;
    list.removeAll(added);
    list << added;
    cutToMaximum(list);

    IniFile ini = IniFile::readForUpdate(iniPath_);
    ini.clearSection(Section);
    for (qsizetype i = 0; i < list.size(); ++i)
        ini.setValue(Section, fileKey(int(i)), list.at(i));
    ini.write(iniPath_);
    byAge_ = list;
}

QStringList RecentFiles::entries() const {
    QStringList sorted = byAge_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QStringList RecentFiles::visibleEntries() const {
    QStringList visible;
    for (const QString& path : entries())
        if (QFileInfo::exists(path))
            visible << path;
    return visible;
}

QString RecentFiles::displayName(const QString& fullPath) const {
    const QFileInfo info(fullPath);
    if (!localPath_.isEmpty() && QDir::cleanPath(info.absolutePath()) == localPath_)
        return info.fileName();
    return fullPath;
}
