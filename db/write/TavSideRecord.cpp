#include "TavSideRecord.h"

#include "Singleton.h"
#include "TAVDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtDebug>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nameOf(const QString& path)
{
    return QFile::encodeName(path);
}

// Never through a link, never left to a child process.
int openFile(const QString& path, int flags, mode_t mode = 0666)
{
    int fd;
    do
        fd = ::open(nameOf(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const char* data, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t wrote = ::pwrite(fd, data, size_t(size), at);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= wrote;
        at += wrote;
    }
    return true;
}

bool flush(int fd)
{
    int result;
    do
        result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void syncFolder(const QString& filePath)
{
    const int fd = ::open(nameOf(QFileInfo(filePath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The entries of a record read whole: they end where the room held for more begins.
QByteArray contentOf(const QByteArray& all)
{
    const int room = all.indexOf('\0');
    return room == -1 ? all : all.left(room);
}

QString freshPath()
{
    return TavSideRecord::path() + QStringLiteral(".new");
}

// An earlier version listed rounds it kept open in a file of its own, by id alone: the list names no file, and a
// file made anew gives the same ids to other rounds.
void dropLegacyList()
{
    const QString legacy = TAVDatabase::databasePath() + QStringLiteral(".unended");
    const int fd = openFile(legacy, O_RDONLY | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT)
        return;
    QByteArray text(4096, '\0');
    const ssize_t read = fd >= 0 ? ::read(fd, text.data(), size_t(text.size())) : -1;
    text.resize(int(qMax<ssize_t>(read, 0)));
    if (fd >= 0)
        ::close(fd);
    ::unlink(nameOf(legacy).constData());
    qWarning().noquote() << QStringLiteral("****an earlier version's list of rounds kept open is dropped: ")
            + QString::fromUtf8(text).simplified();
}

} // namespace

TavSideRecord* TavSideRecord::getInstance()
{
    return TavSingleton<TavSideRecord>::instance();
}

QString TavSideRecord::path()
{
    return TAVDatabase::databasePath() + QStringLiteral(".pending");
}

QList<TavRecordedWrite> TavSideRecord::load()
{
    QMutexLocker locker(&m_mutex);
    closeFile();
    m_pending.clear();
    m_nextSeq = 1;
    m_cut = false;
    dropLegacyList();

    QByteArray content;
    QString told;
    const Found found = readBack(&content, &told);
    const TavSideRecordReader reader(found == Found::Read ? content : QByteArray());
    const bool ours = found == Found::Read && reader.hasHeader();
    QString keep; // why the record as it was is kept for the administrator
    if (found == Found::Read && !content.isEmpty() && !reader.hasHeader())
        keep = QStringLiteral("it does not begin as the record does");
    else if (reader.setAside() > 0)
        keep = QStringLiteral("%1 of its lines were set aside, the first: %2")
                   .arg(reader.setAside())
                   .arg(reader.firstProblem());

    // Written anew with what is left, each write in one entry under its newest seq.
    QList<TavRecordedWrite> kept = reader.pending();
    QByteArray fresh = TavSideRecordReader::header();
    for (TavRecordedWrite& recorded : kept) {
        recorded.seqs = { recorded.seqs.constLast() };
        fresh += TavSideRecordReader::entryLine(recorded.write, recorded.seqs.constLast());
        m_pending.insert(recorded.seqs.constLast());
    }
    m_nextSeq = reader.nextSeq();
    if (writeFresh(fresh, keep, &told)) {
        // In its place now.
    } else if (ours && openAt(content)) {
        // Not written anew (a full disk): the record as it was still says the same, and takes more after its end.
        if (!keep.isEmpty())
            told += QStringLiteral("; ") + keep + QStringLiteral(", left in place");
    } else {
        if (!keep.isEmpty() && found == Found::Read)
            told += QStringLiteral("; ") + keep + QStringLiteral(", set aside as ") + setAside();
        told += QStringLiteral("; it cannot take entries now");
    }
    if (!kept.isEmpty())
        told += QStringLiteral("; %1 writes of an earlier run are to be written into the file").arg(kept.size());
    if (!told.isEmpty())
        qWarning().noquote() << QStringLiteral("****the record of pending writes") + told;
    return kept;
}

TavSideRecord::Found TavSideRecord::readBack(QByteArray* content, QString* why)
{
    const int fd = openFile(path(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return Found::Nothing;
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        *why += QStringLiteral(": it cannot be opened as a file of its own (%1), set aside as %2")
                    .arg(error, setAside());
        return Found::Aside;
    }
    struct stat info;
    const bool stated = ::fstat(fd, &info) == 0;
    if (!stated || !S_ISREG(info.st_mode) || info.st_size > kMaxBytes) {
        ::close(fd);
        const QString problem = !stated || !S_ISREG(info.st_mode) ? QStringLiteral("it is not a file")
                                                                  : QStringLiteral("it is larger than any record");
        *why += QStringLiteral(": %1, set aside unread as %2").arg(problem, setAside());
        return Found::Aside;
    }
    QByteArray all(int(info.st_size), '\0');
    qint64 got = 0;
    while (got < all.size()) {
        const ssize_t read = ::pread(fd, all.data() + got, size_t(all.size() - got), got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += read;
    }
    ::close(fd);
    all.resize(int(got));
    *content = contentOf(all);
    return Found::Read;
}

bool TavSideRecord::writeFresh(const QByteArray& content, const QString& keepWhy, QString* told)
{
    const QString fresh = freshPath();
    // A name left by a kill, or planted: the name goes, whatever it names stays.
    ::unlink(nameOf(fresh).constData());
    m_fd = openFile(fresh, O_RDWR | O_CREAT | O_EXCL);
    if (m_fd < 0) {
        *told += QStringLiteral("; it is not written anew: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_size = 0;
    setEnd(0);
    const bool written = makeRoom(qMax(kRoomBytes, qint64(content.size()) * 2), content.size() + kLeastRoomBytes)
        && writeAll(m_fd, content.constData(), content.size(), 0) && flush(m_fd);
    if (written && !keepWhy.isEmpty())
        *told += QStringLiteral("; ") + keepWhy + QStringLiteral(", set aside as ") + setAside();
    if (!written || ::rename(nameOf(fresh).constData(), nameOf(path()).constData()) != 0) {
        *told += QStringLiteral("; it is not written anew: ") + QString::fromLocal8Bit(std::strerror(errno));
        closeFile();
        ::unlink(nameOf(fresh).constData());
        return false;
    }
    syncFolder(path());
    setEnd(content.size());
    return true;
}

bool TavSideRecord::openAt(const QByteArray& content)
{
    m_fd = openFile(path(), O_RDWR);
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        closeFile();
        return false;
    }
    m_size = info.st_size;
    qint64 end = content.size();
    // A line a kill cut short ends here: the next one begins on a line of its own.
    if (!content.endsWith('\n') && writeAll(m_fd, "\n", 1, end))
        ++end;
    setEnd(end);
    // A disk short of the whole room gives what it has: a round's writes need far less.
    makeRoom(qMax(kRoomBytes, end * 2), end + kLeastRoomBytes);
    return true;
}

bool TavSideRecord::ensureOpen()
{
    if (m_fd >= 0)
        return true;
    QByteArray content;
    QString told;
    const Found found = readBack(&content, &told);
    const bool ours = found == Found::Read && content.startsWith(TavSideRecordReader::header());
    if (found == Found::Read && !ours && !content.isEmpty())
        told += QStringLiteral(": it does not begin as the record does, set aside as ") + setAside();
    const bool opened = ours ? openAt(content) : writeFresh(TavSideRecordReader::header(), QString(), &told);
    if (!told.isEmpty())
        qWarning().noquote() << QStringLiteral("****the record of pending writes") + told;
    return opened;
}

bool TavSideRecord::makeRoom(qint64 wanted, qint64 least)
{
    if (m_size >= least)
        return true;
    if (least > kMaxBytes)
        return false;
    // Blocks held for the record, zero-filled: entries written into them need no new room on a full disk.
    qint64 size = qMin(wanted, kMaxBytes);
    int error = ::posix_fallocate(m_fd, 0, size);
    if (error != 0 && least < size) {
        size = least;
        error = ::posix_fallocate(m_fd, 0, size);
    }
    if (error != 0)
        return false;
    m_size = qMax(m_size, size);
    setEnd(m_end);
    return true;
}

void TavSideRecord::setEnd(qint64 end)
{
    m_end = end;
    m_free = m_fd >= 0 ? m_size - m_end : 0;
}

bool TavSideRecord::append(const QByteArray& lines, bool flushed)
{
    if (!ensureOpen())
        return false;
    const qint64 end = m_end + lines.size();
    if (!makeRoom(qMax(m_size * 2, end * 2), end)) {
        qWarning() << "****the record of pending writes has no room for" << lines.size() << "bytes more";
        return false;
    }
    if (!writeAll(m_fd, lines.constData(), lines.size(), m_end) || (flushed && !flush(m_fd))) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        // What was written of it is written over by the next entry.
        qWarning().noquote() << QStringLiteral("****the record of pending writes could not take an entry: ") + error;
        return false;
    }
    setEnd(end);
    return true;
}

bool TavSideRecord::add(const QList<TavWrite>& writes, QList<quint64>* seqs)
{
    if (writes.isEmpty())
        return true;
    QMutexLocker locker(&m_mutex);
    QByteArray lines;
    for (int i = 0; i < writes.size(); ++i)
        lines += TavSideRecordReader::entryLine(writes.at(i), m_nextSeq + quint64(i));
    if (!append(lines, true))
        return false;
    for (int i = 0; i < writes.size(); ++i) {
        seqs->append(m_nextSeq);
        m_pending.insert(m_nextSeq++);
    }
    return true;
}

bool TavSideRecord::settle(const QList<quint64>& seqs)
{
    QMutexLocker locker(&m_mutex);
    QList<quint64> settled;
    for (quint64 seq : seqs) {
        if (m_pending.contains(seq))
            settled.append(seq);
    }
    if (settled.isEmpty())
        return true;
    if (m_fd < 0 || !append(TavSideRecordReader::settleLine(settled), false))
        return false;
    for (quint64 seq : qAsConst(settled))
        m_pending.remove(seq);
    return true;
}

bool TavSideRecord::isWhole()
{
    QMutexLocker locker(&m_mutex);
    if (m_fd < 0)
        return true;
    struct stat open;
    struct stat named;
    const bool cut = ::fstat(m_fd, &open) != 0 || open.st_size < m_end;
    // Removed or replaced under the program: what it had is no longer where the next start looks.
    const bool gone = ::lstat(nameOf(path()).constData(), &named) != 0 || named.st_ino != open.st_ino
        || named.st_dev != open.st_dev;
    if (!cut && !gone)
        return true;
    qWarning() << "****the record of pending writes was" << (cut ? "shortened" : "removed")
               << "by another program: its entries are recorded again";
    closeFile();
    m_pending.clear();
    if (cut)
        ::unlink(nameOf(path()).constData());
    ensureOpen();
    return false;
}

int TavSideRecord::pendingCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_pending.size();
}

bool TavSideRecord::holdRoom(qint64 bytes)
{
    if (m_free.load() >= bytes)
        return true;
    QMutexLocker locker(&m_mutex);
    return ensureOpen() && makeRoom(qMax(m_size * 2, m_end + bytes), m_end + bytes);
}

void TavSideRecord::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    setEnd(0);
}

void TavSideRecord::close()
{
    QMutexLocker locker(&m_mutex);
    // Only the record this run holds goes, and only when nothing is left in it.
    struct stat open;
    struct stat named;
    const bool ours = m_fd >= 0 && ::fstat(m_fd, &open) == 0 && ::lstat(nameOf(path()).constData(), &named) == 0
        && S_ISREG(named.st_mode) && named.st_ino == open.st_ino && named.st_dev == open.st_dev;
    closeFile();
    if (ours && m_pending.isEmpty())
        ::unlink(nameOf(path()).constData());
}

QString TavSideRecord::setAside()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path() + QStringLiteral(".set-aside-") + stamp;
    struct stat info;
    for (int n = 2; ::lstat(nameOf(aside).constData(), &info) == 0; ++n)
        aside = path() + QStringLiteral(".set-aside-") + stamp + QLatin1Char('-') + QString::number(n);
    // The name moves, whatever it names stays as it is.
    if (::rename(nameOf(path()).constData(), nameOf(aside).constData()) == 0)
        return aside;
    ::unlink(nameOf(path()).constData());
    return QStringLiteral("nothing: it could not be moved (%1), it is removed")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
}
