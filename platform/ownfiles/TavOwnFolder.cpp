/*
 * Holds a folder by an open descriptor and does every later step relative to it with the *at
 * calls, so a link put at the folder's path or at a name in it is never followed. A folder is
 * opened from a path or walked down one name at a time from a parent's descriptor, making missing
 * steps or clearing what stands in the way on request. Files are opened, created, placed and moved
 * by single plain names, checked by device and inode before and after each step. Trees are removed
 * through their own descriptors. Steps that meet a name changed between looking and acting are
 * tried again, up to kTries times.
 */
#include "TavOwnFolder.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deeper than any folder the program makes; a planted tree deeper than this is left, not walked.
const int kMaxDepth = 64;

// Goes through Qt's file-name encoding, the same one QFile uses for paths.
QByteArray nameOf(const QString& name)
{
    return QFile::encodeName(name);
}

// One name in the folder: not empty, no "/", not "." or "..".
bool isPlain(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// Identity by device and inode, so a different file put at the same name never counts as the one
// looked at.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// O_NOFOLLOW makes a link at the last name fail with ELOOP, even when O_DIRECTORY is asked for; an
// interrupted call is repeated.
int openAt(int folder, const char* name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::openat(folder, name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int openFolderAt(int folder, const char* name)
{
    return openAt(folder, name, O_RDONLY | O_DIRECTORY);
}

// Text for the log only. For a link its target is read, at most 4096 bytes, and an unreadable
// target gives empty text because a length of -1 is raised to 0.
QString describe(int folder, const char* name, const struct stat& info)
{
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlinkat(folder, name, target.data(), size_t(target.size()));
        return QStringLiteral("a link to ") + QFile::decodeName(target.left(int(qMax<ssize_t>(length, 0))));
    }
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISREG(info.st_mode))
        return info.st_nlink > 1 ? QStringLiteral("a file with another name elsewhere") : QStringLiteral("a file");
    return QStringLiteral("neither a file nor a folder");
}

// Declared ahead because removeAt and emptyAt call each other, one level deeper each time.
bool emptyAt(int folder, int depth);

// Removes what stands at name as itself, the way rm -r and shutil.rmtree do: a folder is opened without following
// links, checked to be the one looked at, and emptied through its own descriptor.
bool removeAt(int folder, const char* name, int depth)
{
    for (int attempt = 0; attempt < TavOwnFolder::kTries; ++attempt) {
        struct stat seen;
        // Nothing at the name counts as removed.
        if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        if (!S_ISDIR(seen.st_mode)) {
            if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT)
                return true;
            if (errno != EISDIR)
                return false;
            continue; // a folder put there meanwhile
        }
        // Past kMaxDepth the tree is left in place and the removal reports failure.
        if (depth >= kMaxDepth)
            return false;
        const int inner = openFolderAt(folder, name);
        if (inner < 0) {
            if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT)
                continue; // swapped meanwhile: looked at again
            return false;
        }
        struct stat opened;
        // Emptied only when the opened folder is the one looked at; otherwise the loop looks
        // again.
        const bool same = ::fstat(inner, &opened) == 0 && sameFile(seen, opened);
        const bool emptied = same && emptyAt(inner, depth + 1);
        ::close(inner);
        if (same && !emptied)
            return false;
        // A removal that still fails, for example because a name appeared inside meanwhile, leads
        // to another attempt, and after kTries to false.
        if (same && (::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT))
            return true;
    }
    return false;
}

bool emptyAt(int folder, int depth)
{
    // fdopendir takes over the descriptor and closedir closes it, so a duplicate is used and the
    // caller's folder stays open. The duplicate shares the read position, hence the rewind.
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    ::rewinddir(entries);
    // Every name is listed first and removed afterwards, so the listing is never read while it
    // changes.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(entries);
    bool emptied = true;
    for (const QByteArray& name : qAsConst(names))
        emptied = removeAt(folder, name.constData(), depth) && emptied;
    return emptied;
}

bool setAsideAt(int folder, const QString& name, QString* keptAs)
{
    // The set-aside name is the old name, the infix and the local time to the second; later
    // attempts add "-2", "-3" and so on.
    const QString base = name + QLatin1String(TavOwnFolder::kSetAsideInfix)
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= TavOwnFolder::kTries; ++n) {
        const QString candidate = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        // With RENAME_NOREPLACE a taken name fails with EEXIST instead of being replaced, and the
        // next suffix is tried.
        int moved
            = ::renameat2(folder, nameOf(name).constData(), folder, nameOf(candidate).constData(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: the name looked at first.
            struct stat taken;
            if (::fstatat(folder, nameOf(candidate).constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            moved = ::renameat(folder, nameOf(name).constData(), folder, nameOf(candidate).constData());
        }
        if (moved == 0) {
            if (keptAs)
                *keptAs = candidate;
            return true;
        }
        // Any error other than a taken name ends the attempts.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Clears what stands in the way of one of the program's names: a folder is set aside, anything else removed as
// itself, and the log says what it was.
bool clearAt(int folder, const QString& folderPath, const QString& name, const char* wanted)
{
    const QByteArray encoded = nameOf(name);
    struct stat seen;
    if (::fstatat(folder, encoded.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    const QString what = describe(folder, encoded.constData(), seen);
    const QString where = QStringLiteral("****%1/%2 stood where the program keeps its %3, %4: ")
                              .arg(folderPath, name, QLatin1String(wanted), what);
    // A folder is renamed, not removed, so what it holds stays for whoever looks at the log.
    if (S_ISDIR(seen.st_mode)) {
        QString keptAs;
        const bool moved = setAsideAt(folder, name, &keptAs);
        const QString done = moved
            ? QStringLiteral("set aside as ") + keptAs
            : QStringLiteral("it cannot be set aside, ") + QString::fromLocal8Bit(strerror(errno));
        qWarning().noquote() << where + done;
        return moved;
    }
    const bool removed = ::unlinkat(folder, encoded.constData(), 0) == 0 || errno == ENOENT;
    qWarning().noquote() << where
            + (removed ? QStringLiteral("removed as itself")
                       : QStringLiteral("it cannot be removed, ") + QString::fromLocal8Bit(strerror(errno)));
    return removed;
}

// Reads from offset 0 with pread, so the source descriptor's own position is neither used nor
// moved. True at end of file; false on a failed read or write.
bool copyBytes(int from, int to)
{
    QByteArray block(64 * 1024, '\0');
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, block.data(), size_t(block.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!TavOwnFolder::writeAll(to, block.constData(), got))
            return false;
        at += got;
    }
}

} // namespace

// A link at the path itself is followed here; only later steps refuse links. When the open fails
// the object holds no descriptor.
TavOwnFolder::TavOwnFolder(const QString& path)
    : m_path(path)
{
    do
        m_fd = ::open(nameOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (m_fd < 0 && errno == EINTR);
}

// Each name is opened from the descriptor of the one before. "." is skipped and ".." is never
// opened, which leaves the object without a descriptor. With Make::Missing a missing step is made
// with mode and opened again; with Make::InPlace a link or non-folder in the way is cleared first.
// For "a/b" with a missing: open a fails with ENOENT, a is made, opened, then b the same way. An
// empty relativePath gives a second descriptor for the parent.
TavOwnFolder::TavOwnFolder(const TavOwnFolder& parent, const QString& relativePath, Make make, mode_t mode)
{
    if (!parent.isValid())
        return;
    // A duplicate, so the walk closes its own descriptors and never the parent's.
    int held = ::fcntl(parent.m_fd, F_DUPFD_CLOEXEC, 0);
    QString path = parent.m_path;
    for (const QString& part : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        const QByteArray name = nameOf(part);
        int next = -1;
        for (int attempt = 0; held >= 0 && part != QLatin1String("..") && attempt < kTries; ++attempt) {
            next = openFolderAt(held, name.constData());
            if (next >= 0 || make == Make::None)
                break;
            if (errno == ENOENT) {
                // EEXIST means the folder was made meanwhile; the next attempt opens it.
                if (::mkdirat(held, name.constData(), mode) != 0 && errno != EEXIST)
                    break;
            } else if ((errno != ELOOP && errno != ENOTDIR) || make != Make::InPlace) {
                break;
            } else if (!clearAt(held, path, part, "folder")) {
                break;
            }
        }
        if (held >= 0)
            ::close(held);
        held = next;
        path += QLatin1Char('/') + part;
        // Any failed step leaves this object without a descriptor and the path unset.
        if (held < 0)
            return;
    }
    m_fd = held;
    m_path = path;
}

TavOwnFolder::~TavOwnFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The moved-from object gives up its descriptor, so only one of them closes it.
TavOwnFolder::TavOwnFolder(TavOwnFolder&& other) noexcept
    : m_fd(other.m_fd)
    , m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

TavOwnFolder& TavOwnFolder::operator=(TavOwnFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

// Six characters drawn from 62 are added to prefix. mkdirat fails on a taken name, which leads to
// another name. The new folder counts only when it opens and belongs to the effective user;
// otherwise what stands there is cleared and another name is tried.
TavOwnFolder TavOwnFolder::makeNew(const TavOwnFolder& parent, const QString& prefix, mode_t mode, QString* name)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; parent.isValid() && attempt < kTries; ++attempt) {
        QString candidate = prefix;
        for (int i = 0; i < 6; ++i)
            candidate += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters)) - 1)]);
        if (::mkdirat(parent.m_fd, nameOf(candidate).constData(), mode) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        TavOwnFolder made(parent, candidate);
        struct stat info;
        if (made.isValid() && ::fstat(made.m_fd, &info) == 0 && info.st_uid == ::geteuid()) {
            *name = candidate;
            return made;
        }
        // Swapped for another user's between its making and its opening.
        clearAt(parent.m_fd, parent.m_path, candidate, "folder");
    }
    return TavOwnFolder();
}

QString TavOwnFolder::filePath(const QString& name) const
{
    return m_path + QLatin1Char('/') + name;
}

// Found tells the caller what stood at the name: Own, a plain file with one link, is returned
// open; Other is closed; Link and Refused come from looking at the name when the open failed.
// errno is that of the failed open.
int TavOwnFolder::openFile(const QString& name, int flags, Found* found) const
{
    Found seen = Found::Nothing;
    int fd = -1;
    if (isValid() && isPlain(name)) {
        const QByteArray encoded = nameOf(name);
        // Opening changes nothing: what stands there may be no file of the program's own.
        fd = openAt(m_fd, encoded.constData(), (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NONBLOCK);
        struct stat info;
        if (fd >= 0) {
            seen = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 ? Found::Own : Found::Other;
            if (seen != Found::Own) {
                ::close(fd);
                fd = -1;
            }
        } else if (errno != ENOENT) {
            const int error = errno;
            if (::fstatat(m_fd, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                seen = errno == ENOENT ? Found::Nothing : Found::Refused;
            else if (S_ISLNK(info.st_mode))
                seen = Found::Link;
            else
                seen = S_ISREG(info.st_mode) && info.st_nlink == 1 ? Found::Refused : Found::Other;
            errno = error;
        }
    } else {
        errno = EINVAL;
        seen = Found::Refused;
    }
    if (found)
        *found = seen;
    return fd;
}

int TavOwnFolder::createFile(const QString& name, int flags, mode_t mode) const
{
    if (!isValid() || !isPlain(name)) {
        errno = EINVAL;
        return -1;
    }
    const QByteArray encoded = nameOf(name);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // O_EXCL never opens what exists, a link included; on EEXIST the name is cleared and
        // creation tried again.
        const int fd = openAt(m_fd, encoded.constData(), flags | O_CREAT | O_EXCL, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        if (!clearAt(m_fd, m_path, name, "file"))
            return -1;
    }
    qWarning().noquote() << QStringLiteral("****%1 was taken again each time it was cleared").arg(filePath(name));
    errno = EEXIST;
    return -1;
}

int TavOwnFolder::openOrCreateFile(const QString& name, int flags) const
{
    Found found;
    const int fd = openFile(name, flags, &found);
    // Refused ends here; Nothing, Link and Other go on to a fresh file, where O_TRUNC has nothing
    // to empty.
    if (fd >= 0 || found == Found::Refused)
        return fd;
    return createFile(name, flags & ~O_TRUNC);
}

bool TavOwnFolder::addRights(const QString& name, mode_t rights, Found* found) const
{
    const int fd = openFile(name, O_RDONLY, found);
    if (fd < 0)
        return false;
    struct stat info;
    // chmod runs only when a right is missing, and keeps the other permission bits and special
    // bits.
    const bool added = ::fstat(fd, &info) == 0
        && ((info.st_mode & rights) == rights || ::fchmod(fd, (info.st_mode & 07777) | rights) == 0);
    ::close(fd);
    return added;
}

// fd is the staged file, open. The rename is kept only if staged still names that file before it
// and name names it after.
bool TavOwnFolder::place(int fd, const QString& staged, const QString& name) const
{
    struct stat own;
    if (!isValid() || !isPlain(staged) || !isPlain(name) || ::fstat(fd, &own) != 0)
        return false;
    if (holds(staged, own) && ::renameat(m_fd, nameOf(staged).constData(), m_fd, nameOf(name).constData()) == 0
        && holds(name, own))
        return true;
    // Another user's hand was on one of the names meanwhile: the bytes go into a file new at the name, and what
    // stands at either name is not followed.
    qWarning().noquote() << QStringLiteral("****%1 did not take the program's own file %2: it is written anew")
                                .arg(filePath(name), staged);
    // The staged name is unlinked only while it is still the same file; else it is cleared with a
    // log line.
    if (holds(staged, own))
        ::unlinkat(m_fd, nameOf(staged).constData(), 0);
    else
        clearAt(m_fd, m_path, staged, "file");
    // The copy keeps only the 0777 bits of the staged file's mode.
    const int copy = createFile(name, O_WRONLY, own.st_mode & 0777);
    if (copy < 0)
        return false;
    const bool copied = copyBytes(fd, copy);
    ::close(copy);
    // A copy that failed part-way is removed, so no half-written file stays at name.
    if (!copied)
        ::unlinkat(m_fd, nameOf(name).constData(), 0);
    return copied;
}

bool TavOwnFolder::move(const QString& name, const TavOwnFolder& to, const QString& newName) const
{
    if (!isValid() || !to.isValid() || !isPlain(name) || !isPlain(newName)) {
        errno = EINVAL;
        return false;
    }
    // A plain rename: whatever stands at newName in the other folder is replaced.
    return ::renameat(m_fd, nameOf(name).constData(), to.m_fd, nameOf(newName).constData()) == 0;
}

bool TavOwnFolder::remove(const QString& name) const
{
    return isValid() && isPlain(name) && removeAt(m_fd, nameOf(name).constData(), 0);
}

bool TavOwnFolder::empty() const
{
    return isValid() && emptyAt(m_fd, 0);
}

// Compares what stands at name, not following a link, with an already opened file.
bool TavOwnFolder::holds(const QString& name, const struct stat& opened) const
{
    struct stat seen;
    return isValid() && isPlain(name) && ::fstatat(m_fd, nameOf(name).constData(), &seen, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(opened, seen);
}

bool TavOwnFolder::setAside(const QString& name, QString* keptAs) const
{
    return isValid() && isPlain(name) && setAsideAt(m_fd, name, keptAs);
}

// A negative at writes at the descriptor's current position; otherwise pwrite writes at at and
// moves it on. With size 100 and 60 written, 40 bytes remain, to go at at+60. Writing nothing ends
// in failure instead of looping.
bool TavOwnFolder::writeAll(int fd, const char* data, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t wrote = at < 0 ? ::write(fd, data, size_t(size)) : ::pwrite(fd, data, size_t(size), off_t(at));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= wrote;
        if (at >= 0)
            at += wrote;
    }
    return true;
}
