#include "edit/recovery.h"

#include "frameloerror.h"
#include "platform/fileio.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace {

const QByteArray commentStart = QByteArrayLiteral("<!-- Brevo Framelo Studio recovery copy\n");
const QByteArray commentEnd = QByteArrayLiteral("-->\n");
// The comment holds three paths of at most a few KiB each, percent-encoded:
// the end of a copy is enough to find it.
constexpr qint64 TailBytes = 64 * 1024;

const QString copyPattern = QStringLiteral("*.bfp");

QString lockPath(const QString& copyPath) {
    return copyPath + QStringLiteral(".lock");
}

// A lock that only a process that no longer runs leaves stale: an editor
// holds its copy for hours, far longer than QLockFile's default 30 s.
std::unique_ptr<QLockFile> makeLock(const QString& copyPath) {
    auto lock = std::make_unique<QLockFile>(lockPath(copyPath));
    lock->setStaleLockTime(0);
    return lock;
}

// Inside an XML comment "--" may not stand, and a line end would end the
// field: both are encoded with everything outside the unreserved characters.
QByteArray encodeField(const QString& text) {
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("/"), QByteArrayLiteral("-"));
}

QString decodeField(QByteArrayView field) {
    return QUrl::fromPercentEncoding(field.toByteArray());
}

void makeFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw unableToCreate(folder);
    // What the user was working on is nobody else's business.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString recoveryFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/brevo-framelo-studio/recovery"));
}

QByteArray recoveryCopyBytes(const QByteArray& projectBytes, const QString& projectFile,
                             const QString& packFolder, const QDateTime& written) {
    QByteArray bytes;
    bytes.reserve(projectBytes.size() + 512);
    bytes += projectBytes;
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    bytes += commentStart;
    bytes += "project: " + encodeField(projectFile) + '\n';
    bytes += "pack: " + encodeField(packFolder) + '\n';
    bytes += "written: " + written.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\n';
    bytes += commentEnd;
    return bytes;
}

std::optional<RecoveryCopy> readRecoveryCopy(const QString& path) {
    QFile file;
    try {
        openForReading(file, path);
    } catch (const FrameloError&) {
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size > TailBytes && !file.seek(size - TailBytes))
        return std::nullopt;
    const QByteArray tail = file.read(TailBytes);
    const qsizetype start = tail.lastIndexOf(commentStart);
    if (start < 0 || !tail.endsWith(commentEnd))
        return std::nullopt;
    const QByteArrayView fields = QByteArrayView(tail).sliced(
        start + commentStart.size(), tail.size() - start - commentStart.size() - commentEnd.size());
    RecoveryCopy copy;
    copy.path = path;
    bool hasProject = false;
    bool hasPack = false;
    for (QByteArrayView line : QByteArray(fields.toByteArray()).split('\n')) {
        const auto value = [&](QByteArrayView key) -> std::optional<QByteArrayView> {
            if (!line.startsWith(key))
                return std::nullopt;
            return line.sliced(key.size());
        };
        if (const auto v = value("project: ")) {
            copy.projectFile = decodeField(*v);
            hasProject = true;
        } else if (const auto v = value("pack: ")) {
            copy.packFolder = decodeField(*v);
            hasPack = true;
        } else if (const auto v = value("written: ")) {
            copy.written = QDateTime::fromString(QString::fromLatin1(*v), Qt::ISODateWithMs);
        }
    }
    if (!hasProject || !hasPack || copy.packFolder.isEmpty() || !copy.written.isValid())
        return std::nullopt;
    return copy;
}

std::vector<RecoveryCopy> listRecoveryCopies(const QString& folder) {
    std::vector<RecoveryCopy> copies;
    const QFileInfoList files = QDir(folder).entryInfoList({copyPattern}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        const QString path = info.absoluteFilePath();
        const std::unique_ptr<QLockFile> lock = makeLock(path);
        // Held: the copy of an editor running now.
        if (!lock->tryLock(0))
            continue;
        if (std::optional<RecoveryCopy> copy = readRecoveryCopy(path))
            copies.push_back(std::move(*copy));
    }
    std::stable_sort(
        copies.begin(), copies.end(),
        [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.written > b.written; });
    return copies;
}

bool removeRecoveryCopy(const RecoveryCopy& copy) {
    const std::unique_ptr<QLockFile> lock = makeLock(copy.path);
    if (!lock->tryLock(0))
        return false;
    return QFile::remove(copy.path) || !QFileInfo::exists(copy.path);
}

PackLocation readRecoveredProject(const RecoveryCopy& copy, Project& project,
                                  ProjectLoadHooks& hooks, LoadReport* report) {
    return readProjectBytes(readFileBytes(copy.path), copy.path, copy.packFolder, project, hooks,
                            report);
}

RecoverySlot::RecoverySlot(const QString& folder)
    : RecoverySlot(QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                         QStringLiteral(".bfp")),
                   nullptr) {}

RecoverySlot::RecoverySlot(QString path, std::unique_ptr<QLockFile> lock)
    : path_(std::move(path)), lock_(lock ? std::move(lock) : makeLock(path_)) {}

std::unique_ptr<RecoverySlot> RecoverySlot::adopt(const RecoveryCopy& copy) {
    std::unique_ptr<QLockFile> lock = makeLock(copy.path);
    if (!lock->tryLock(0))
        return nullptr;
    return std::unique_ptr<RecoverySlot>(new RecoverySlot(copy.path, std::move(lock)));
}

RecoverySlot::~RecoverySlot() {
    // Unlocking removes the lock file only: the copy is left for the next
    // start.
    if (lock_->isLocked())
        lock_->unlock();
}

void RecoverySlot::write(const QByteArray& bytes) {
    makeFolder(QFileInfo(path_).absolutePath());
    if (!lock_->isLocked() && !lock_->tryLock(0))
        throw unableToCreate(path_);
    writeFileAtomically(path_, bytes);
}

void RecoverySlot::remove() {
    QFile::remove(path_);
    if (lock_->isLocked())
        lock_->unlock();
}
