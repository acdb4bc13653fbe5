/*
 * Tells which file a path reaches and whether it has changed, and opens only regular files for
 * reading. On Unix the answers come from stat, which follows links: identity is device and inode,
 * and version adds the nanosecond modification time and size. Elsewhere QFileInfo stands in, with
 * a hash of the canonical path as the identity. openForReading turns the non-empty reason from
 * tryOpenForReading into an exception, and refuseWritingOverInputs compares output identities with
 * input identities.
 */
#include "platform/filesystem.h"

#include "frameloerror.h"
#include "platform/fileio.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The strerror text, decoded from the local 8-bit encoding.
QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

#ifdef Q_OS_UNIX

namespace {

// Any failure, a missing file included, gives nullopt; the errno is not passed on.
std::optional<struct stat> statOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

qint64 modifiedNs(const struct stat& info) {
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

QString notRegularText() {
    return QStringLiteral("not a regular file");
}

} // namespace

// Two hard links to one file, or two spellings of one path, give equal identities because device
// and inode match.
std::optional<FileIdentity> fileIdentity(const QString& path) {
    const auto info = statOf(path);
    if (!info)
        return std::nullopt;
    return FileIdentity{quint64(info->st_dev), quint64(info->st_ino)};
}

std::optional<FileVersion> fileVersion(const QString& path) {
    const auto info = statOf(path);
    if (!info)
        return std::nullopt;
    return FileVersion{FileIdentity{quint64(info->st_dev), quint64(info->st_ino)},
                       modifiedNs(*info), qint64(info->st_size)};
}

// The path is checked before anything is opened, so a missing file reports the system's reason and
// a folder reports the text for EISDIR.
QString tryOpenForReading(QFile& file, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return systemErrorText(errno);
    if (S_ISDIR(info.st_mode))
        return systemErrorText(EISDIR);
    if (!S_ISREG(info.st_mode))
        return notRegularText();
    // The file may have become a pipe since: opened without waiting for a
    // writer, and looked at again through the descriptor itself.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemErrorText(errno);
    // The check is repeated on the descriptor, because the path may now lead to something other
    // than what the first stat saw.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return notRegularText();
    }
    // Clears O_NONBLOCK so that later reads wait as usual; if F_GETFL fails, the flag stays set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // When the open fails, the descriptor is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    // An empty reason means success; openForReading relies on this.
    return {};
}

#else

// The device is always 0, so two identities are equal only when the canonical paths hash alike.
std::optional<FileIdentity> fileIdentity(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // Without inodes the canonical path is the nearest thing to an identity.
    return FileIdentity{0, quint64(qHash(info.canonicalFilePath()))};
}

std::optional<FileVersion> fileVersion(const QString& path) {
    const QFileInfo info(path);
    const auto identity = fileIdentity(path);
    if (!identity)
        return std::nullopt;
    // Milliseconds are scaled to nanoseconds, so 1500 ms becomes 1500000000.
    return FileVersion{*identity, info.lastModified().toMSecsSinceEpoch() * 1000000, info.size()};
}

QString tryOpenForReading(QFile& file, const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return systemErrorText(ENOENT);
    // A folder gets "not a regular file" here, not the EISDIR text that the Unix branch gives.
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return {};
}

#endif

void openForReading(QFile& file, const QString& path) {
    if (const QString reason = tryOpenForReading(file, path); !reason.isEmpty())
        throw unableToOpen(path, reason);
}

void refuseWritingOverInputs(const QStringList& outputs, const QStringList& inputs) {
    // Each file looked up once, however many outputs a folder export plans.
    std::vector<std::pair<FileIdentity, const QString*>> read;
    // Empty input names and inputs that do not exist are dropped; with none left there is nothing
    // to compare.
    for (const QString& input : inputs)
        if (!input.isEmpty())
            if (const auto identity = fileIdentity(input))
                read.emplace_back(*identity, &input);
    if (read.empty())
        return;
    for (const QString& output : outputs) {
        if (output == StandardOutputName)
            continue;
        // An output that does not exist yet cannot be one of the inputs.
        const auto out = fileIdentity(output);
        if (!out)
            continue;
        // The first matching pair throws, before any output is written.
        for (const auto& [identity, input] : read)
            if (identity == *out)
                throw FrameloError(QStringLiteral("The output \"%1\" is the same file as the "
                                                  "input \"%2\"; nothing was written")
                                       .arg(output, *input));
    }
}
