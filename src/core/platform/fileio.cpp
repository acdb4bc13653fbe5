#include "platform/fileio.h"

#include "frameloerror.h"
#include "platform/filesystem.h"
#include "platform/largepages.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::atomic<qint64> readLimit{MaxFileBytes};

} // namespace

qint64 defaultReadLimit() {
    return readLimit.load();
}

ScopedReadLimit::ScopedReadLimit(qint64 limit) : previous_(readLimit.exchange(limit)) {}

ScopedReadLimit::~ScopedReadLimit() {
    readLimit.store(previous_);
}

QString describeByteCount(qint64 bytes) {
    const struct {
        qint64 unit;
        const char* name;
    } units[] = {{qint64(1) << 30, "GiB"}, {qint64(1) << 20, "MiB"}, {qint64(1) << 10, "KiB"}};
    for (const auto& u : units)
        if (bytes >= u.unit && bytes % u.unit == 0)
            return QStringLiteral("%1 %2").arg(bytes / u.unit).arg(QLatin1String(u.name));
    return QStringLiteral("%1 bytes").arg(bytes);
}

QByteArray readFileBytes(const QString& path, qint64 limit) {
    const auto tooLarge = [&] {
        return FrameloError(QStringLiteral("The file \"%1\" is larger than %2, the most this "
                                           "program reads")
                                .arg(path, describeByteCount(limit)),
                            path);
    };
    QFile file;
    openForReading(file, path);
    const auto readFailed = [&] { return unableToOpen(path, file.errorString()); };
    QByteArray bytes;
    // A plain file is read in one piece of the size it says it has.
    const qint64 size = file.size();
    if (size > limit)
        throw tooLarge();
    if (size > 0) {
        bytes.resize(size);
        preferLargePages(bytes.data(), size_t(size));
        const qint64 got = file.read(bytes.data(), size);
        if (got < 0)
            throw readFailed();
        bytes.resize(got);
    }
    // Whatever is left (a file that grew, or tells no size, as those of /proc
    // do) in pieces, never more than one byte past the limit: the room grows
    // by doubling as an array's does, but never beyond that byte, so reaching
    // the limit costs no more memory than the limit itself.
    char chunk[64 * 1024];
    for (;;) {
        const qint64 room = limit - bytes.size() + 1;
        const qint64 got = file.read(chunk, std::min<qint64>(qint64(sizeof chunk), room));
        if (got < 0)
            throw readFailed();
        if (got == 0)
            break;
        const qint64 needed = bytes.size() + got;
        if (needed > bytes.capacity())
            bytes.reserve(std::min(std::max(needed, qint64(bytes.capacity()) * 2), limit + 1));
        bytes.append(chunk, got);
        if (bytes.size() > limit)
            throw tooLarge();
    }
    if (file.error() != QFileDevice::NoError)
        throw readFailed();
    return bytes;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    writeFileAtomically(path, [&](const ByteSink& sink) { sink(bytes); });
}

namespace {

Q_LOGGING_CATEGORY(fileWrites, "framelo.files", QtWarningMsg)

// What the system said when a call on `file` failed: the file's own account
// of it, or, where Qt has none (a write cut short by a file size limit), the
// error number the failing call left, which `lastErrno` holds.
QString systemCause(const QFileDevice& file, int lastErrno) {
    const QString said = file.errorString();
    if (!said.isEmpty() && said != QLatin1String("Unknown error"))
        return said;
    return lastErrno != 0 ? systemErrorText(lastErrno) : QString();
}

#ifdef Q_OS_UNIX

// How the file at a path is to be written, from what stands there now.
enum class WriteRoute {
    Replace, // nothing there yet, or a file the replacement can stand in for
    InPlace, // a file whose owner, group or links a replacement would lose
    Stream,  // a character device or a named pipe: written to as it is
    Refused, // a socket or a block device
};

struct WriteTarget {
    WriteRoute route = WriteRoute::Replace;
    struct stat info {};
};

WriteTarget writeTarget(const QString& path) {
    WriteTarget target;
    if (path == StandardOutputName) {
        target.route = WriteRoute::Stream;
        return target;
    }
    if (::stat(QFile::encodeName(path).constData(), &target.info) != 0)
        return target;
    const mode_t mode = target.info.st_mode;
    if (S_ISCHR(mode) || S_ISFIFO(mode))
        target.route = WriteRoute::Stream;
    else if (S_ISREG(mode) && target.info.st_nlink > 1)
        target.route = WriteRoute::InPlace;
    else if (!S_ISREG(mode) && !S_ISDIR(mode))
        target.route = WriteRoute::Refused;
    // A folder takes the replacing route, whose refusal names it.
    return target;
}

// Gives the replacement, still empty, the old file's owner, group and mode.
// False when the process may not (the owner is someone else and the process
// is not the superuser, or a group it is not in): the file is then written
// in place.
bool takeOver(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, now.st_uid != old.st_uid ? old.st_uid : uid_t(-1),
                 now.st_gid != old.st_gid ? old.st_gid : gid_t(-1)) != 0)
        return false;
    // After the owner, since a change of owner clears the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Copies everything of `from` (from its start) to `to` at its start, then
// cuts `to` to that length and puts it on the disk.
bool copyWhole(QFile& from, QFile& to) {
    if (!from.seek(0) || !to.seek(0))
        return false;
    char chunk[64 * 1024];
    qint64 total = 0;
    for (;;) {
        const qint64 got = from.read(chunk, sizeof chunk);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (to.write(chunk, got) != got)
            return false;
        total += got;
    }
    return to.flush() && ::ftruncate(to.handle(), total) == 0 && ::fsync(to.handle()) == 0;
}

// Writing over a file in place, for when a replacement would lose what the
// file is to others (its owner and group, its other names): a whole copy of
// the old content goes beside it first and is on the disk before the file is
// touched, so a failure half-way puts the old content back (or, should that
// fail too, names the copy that holds it).
class InPlaceWrite {
public:
    explicit InPlaceWrite(const QString& path) : path_(path) {}
    ~InPlaceWrite() {
        if (backup_.isOpen())
            backup_.remove();
    }

    void open() {
        QFile old;
        openForReading(old, path_);
        const QFileInfo info(path_);
        backup_.setFileTemplate(info.absolutePath() + QLatin1String("/.") + info.fileName() +
                                QLatin1String(".framelo-old-XXXXXX"));
        backup_.setAutoRemove(false);
        errno = 0;
        if (!backup_.open())
            throw unableToCreate(path_, systemCause(backup_, errno));
        errno = 0;
        if (!copyWhole(old, backup_))
            fail(systemCause(backup_, errno));
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            fail(systemErrorText(errno));
        if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            fail(file_.errorString());
        }
    }

    void write(QByteArrayView piece) {
        errno = 0;
        if (file_.write(piece.data(), piece.size()) != piece.size())
            restoreAndFail(systemCause(file_, errno));
        written_ += piece.size();
    }

    void commit() {
        errno = 0;
        if (!file_.flush() || ::ftruncate(file_.handle(), written_) != 0 ||
            ::fsync(file_.handle()) != 0)
            restoreAndFail(systemCause(file_, errno));
        file_.close();
        backup_.remove();
        qCDebug(fileWrites) << "written in place, its owner, group or links kept:" << path_;
    }

    // The writer failed: the old content goes back. Where even that fails,
    // the copy beside the file is kept, the only place that still holds it.
    void abandon() {
        if (!file_.isOpen())
            return;
        if (restore()) {
            backup_.remove();
            return;
        }
        qCWarning(fileWrites) << "not restored; its old content is kept in" << backup_.fileName();
        backup_.close();
    }

private:
    bool restore() {
        file_.unsetError();
        return copyWhole(backup_, file_);
    }

    [[noreturn]] void fail(const QString& cause) {
        backup_.remove();
        throw unableToCreate(path_, cause);
    }

    [[noreturn]] void restoreAndFail(const QString& cause) {
        if (restore()) {
            backup_.remove();
            throw unableToCreate(path_, cause);
        }
        const QString kept = backup_.fileName();
        backup_.close();
        throw FrameloError(QStringLiteral("Unable to create file \"%1\": %2. Its old content is "
                                          "kept in \"%3\".")
                               .arg(path_, cause, kept));
    }

    QString path_;
    QTemporaryFile backup_;
    QFile file_;
    qint64 written_ = 0;
};

#endif

} // namespace

void writeFileAtomically(const QString& path, const std::function<void(const ByteSink&)>& produce) {
#ifdef Q_OS_UNIX
    const WriteTarget target = writeTarget(path);
    if (target.route == WriteRoute::Refused)
        throw unableToCreate(path, QStringLiteral("not a regular file"));
    WriteRoute route = target.route;
#endif
    QSaveFile file(path);
    QFile stream(path);
    const auto failed = [&](const QFileDevice& device) {
        const int lastErrno = errno;
        return unableToCreate(path, systemCause(device, lastErrno));
    };
#ifdef Q_OS_UNIX
    std::optional<InPlaceWrite> inPlace;
#endif
    bool opened = false;
#ifdef Q_OS_LINUX
    off_t startedUpTo = 0;
#endif
    // Opened with the first piece, so that an error the writer finds before
    // it has anything to write is the one reported, and leaves nothing. A
    // QSaveFile left uncommitted removes its temporary file.
    const auto open = [&] {
        if (opened)
            return;
        opened = true;
        errno = 0;
#ifdef Q_OS_UNIX
        if (route == WriteRoute::Stream) {
            // A device or a pipe has no content to keep and cannot be
            // replaced: /dev/null stays /dev/null.
            bool streamOpened = false;
            if (path == StandardOutputName) {
                // After whatever the program printed there before.
                std::fflush(stdout);
                streamOpened =
                    stream.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
            } else {
                streamOpened = stream.open(QIODevice::WriteOnly);
            }
            if (!streamOpened)
                throw failed(stream);
            return;
        }
        if (route == WriteRoute::Replace) {
            if (!file.open(QIODevice::WriteOnly))
                throw failed(file);
            if (S_ISREG(target.info.st_mode) && !takeOver(file.handle(), target.info)) {
                file.cancelWriting();
                route = WriteRoute::InPlace;
            }
        }
        if (route == WriteRoute::InPlace) {
            inPlace.emplace(path);
            inPlace->open();
        }
#else
        if (!file.open(QIODevice::WriteOnly))
            throw failed(file);
#endif
    };
    const auto write = [&](QByteArrayView piece) {
        open();
        errno = 0;
#ifdef Q_OS_UNIX
        if (inPlace) {
            inPlace->write(piece);
            return;
        }
        if (route == WriteRoute::Stream) {
            if (stream.write(piece.data(), piece.size()) != piece.size())
                throw failed(stream);
            return;
        }
#endif
        if (file.write(piece.data(), piece.size()) != piece.size())
            throw failed(file);
#ifdef Q_OS_LINUX
        // The disk starts on each piece while the next is made, so that the
        // commit's sync waits for the last piece only. A hint: its failure
        // leaves the sync to do it all.
        if (file.flush()) {
            ::sync_file_range(file.handle(), startedUpTo, file.pos() - startedUpTo,
                              SYNC_FILE_RANGE_WRITE);
            startedUpTo = file.pos();
        }
#endif
    };
    try {
        produce(write);
        open();
    } catch (...) {
#ifdef Q_OS_UNIX
        if (inPlace)
            inPlace->abandon();
#endif
        throw;
    }
    errno = 0;
#ifdef Q_OS_UNIX
    if (inPlace) {
        inPlace->commit();
        return;
    }
    if (route == WriteRoute::Stream) {
        if (!stream.flush())
            throw failed(stream);
        return;
    }
#endif
    if (!file.flush() || !file.commit())
        throw failed(file);
}

PieceWriter::PieceWriter(const ByteSink& sink) : sink_(sink) {
    // A piece may run past its size by the one part written last.
    bytes_.reserve(PieceBytes + PieceBytes / 4);
}

void PieceWriter::flush() {
    if (bytes_.isEmpty())
        return;
    sink_(bytes_);
    bytes_.resize(0);
}

QByteArray gatherPieces(const std::function<void(const ByteSink&)>& write) {
    QByteArray all;
    write([&](QByteArrayView piece) { all += piece; });
    return all;
}
