#include "TavSideRecordFile.h"

#include "TavOwnFolder.h"
#include "TavProgramFolder.h"

#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines written anew go to the disk in pieces of this size.
const int kWriteChunkBytes = 1024 * 1024;

const char kName[] = "TAVSqlite.db.pending";
const char kFreshName[] = "TAVSqlite.db.pending.new";

bool flush(int fd)
{
    int result;
    do
        result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

QString TavSideRecordFile::path()
{
    return TavProgramFolder::filePath(QLatin1String(kName));
}

// An earlier version listed rounds it kept open in a file of its own, by id alone: the list names no file, and a
// file made anew gives the same ids to other rounds.
void TavSideRecordFile::dropLegacyList()
{
    const TavOwnFolder& folder = TavProgramFolder::folder();
    const QString legacy = QStringLiteral("TAVSqlite.db.unended");
    TavOwnFolder::Found found;
    const int fd = folder.openFile(legacy, O_RDONLY, &found);
    if (found == TavOwnFolder::Found::Nothing)
        return;
    QByteArray text(4096, '\0');
    const ssize_t read = fd >= 0 ? ::read(fd, text.data(), size_t(text.size())) : -1;
    text.resize(int(qMax<ssize_t>(read, 0)));
    if (fd >= 0)
        ::close(fd);
    folder.remove(legacy);
    qWarning().noquote() << QStringLiteral("****an earlier version's list of rounds kept open is dropped: ")
            + QString::fromUtf8(text).simplified();
}

TavSideRecordFile::Found TavSideRecordFile::readBack(QByteArray* content, QString* why)
{
    TavOwnFolder::Found found;
    const int fd = TavProgramFolder::folder().openFile(QLatin1String(kName), O_RDONLY, &found);
    if (fd < 0) {
        if (found == TavOwnFolder::Found::Nothing)
            return Found::Nothing;
        const QString what = found == TavOwnFolder::Found::Link ? QStringLiteral("it is a link")
            : found == TavOwnFolder::Found::Other
            ? QStringLiteral("it is no file of its own")
            : QStringLiteral("it cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        *why += QStringLiteral(": %1, set aside unread as %2").arg(what, setAside());
        return Found::Aside;
    }
    struct stat info;
    const bool stated = ::fstat(fd, &info) == 0;
    if (!stated || info.st_size > kMaxBytes) {
        ::close(fd);
        const QString problem
            = !stated ? QStringLiteral("it is not a file") : QStringLiteral("it is larger than any record");
        *why += QStringLiteral(": %1, set aside unread as %2").arg(problem, setAside());
        return Found::Aside;
    }
    // Read up to the room held after the entries, in pieces: the room is not read into memory. Its pages are only
    // reserved, and only those read into are taken.
    QByteArray all;
    all.reserve(int(info.st_size));
    for (qint64 got = 0; got < info.st_size;) {
        const int piece = int(qMin<qint64>(kWriteChunkBytes, info.st_size - got));
        all.resize(int(got) + piece);
        const ssize_t read = ::pread(fd, all.data() + got, size_t(piece), got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            all.resize(int(got));
            break;
        }
        const int room = int(std::find(all.constData() + got, all.constData() + got + read, '\0') - all.constData());
        got += read;
        all.resize(int(got));
        if (room < got) {
            all.resize(room);
            break;
        }
    }
    ::close(fd);
    all.squeeze();
    *content = all;
    return Found::Read;
}

bool TavSideRecordFile::writeFresh(const QByteArray& header, const QByteArray& text,
                                   const QVector<QPair<int, int>>& lines, const QString& keepWhy, QString* told)
{
    const TavOwnFolder& folder = TavProgramFolder::folder();
    // Made new: a name left there by a kill, or planted, goes as itself first.
    m_fd = folder.createFile(QLatin1String(kFreshName), O_RDWR);
    if (m_fd < 0) {
        *told += QStringLiteral("; it is not written anew: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_size = 0;
    setEnd(0);
    qint64 total = header.size();
    for (const QPair<int, int>& line : lines)
        total += line.second + 1;
    bool written = makeRoom(qMax(kRoomBytes, total * 2), total + kLeastRoomBytes);
    QByteArray piece = header;
    qint64 at = 0;
    for (int i = 0; written && i <= lines.size(); ++i) {
        if (i < lines.size())
            piece.append(text.constData() + lines.at(i).first, lines.at(i).second).append('\n');
        if (i == lines.size() || piece.size() >= kWriteChunkBytes) {
            written = TavOwnFolder::writeAll(m_fd, piece.constData(), piece.size(), at);
            at += piece.size();
            piece.clear();
        }
    }
    written = written && flush(m_fd);
    if (written && !keepWhy.isEmpty())
        *told += QStringLiteral("; ") + keepWhy + QStringLiteral(", set aside as ") + setAside();
    if (!written || !folder.move(QLatin1String(kFreshName), folder, QLatin1String(kName))) {
        *told += QStringLiteral("; it is not written anew: ") + QString::fromLocal8Bit(std::strerror(errno));
        closeFile();
        folder.remove(QLatin1String(kFreshName));
        return false;
    }
    ::fsync(folder.descriptor());
    setEnd(total);
    return true;
}

bool TavSideRecordFile::openAt(const QByteArray& content, int cutShortAt)
{
    m_fd = TavProgramFolder::folder().openFile(QLatin1String(kName), O_RDWR);
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        closeFile();
        return false;
    }
    m_size = info.st_size;
    qint64 end = cutShortAt >= 0 ? cutShortAt : content.size();
    // A last line whose end a kill cut off is written over; one that is whole but for its '\n' keeps its line.
    if (cutShortAt < 0 && !content.isEmpty() && !content.endsWith('\n') && TavOwnFolder::writeAll(m_fd, "\n", 1, end))
        ++end;
    setEnd(end);
    // A disk short of the whole room gives what it has: a round's writes need far less.
    makeRoom(qMax(kRoomBytes, end * 2), end + kLeastRoomBytes);
    return true;
}

bool TavSideRecordFile::makeRoom(qint64 wanted, qint64 least)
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

bool TavSideRecordFile::holdRoom(qint64 bytes)
{
    return makeRoom(qMax(m_size * 2, m_end + bytes), m_end + bytes);
}

void TavSideRecordFile::setEnd(qint64 end)
{
    m_end = end;
    m_free = m_fd >= 0 ? m_size - m_end : 0;
}

bool TavSideRecordFile::append(const QByteArray& lines, bool flushed)
{
    const qint64 end = m_end + lines.size();
    if (!makeRoom(qMax(m_size * 2, end * 2), end)) {
        qWarning() << "****the record of pending writes has no room for" << lines.size() << "bytes more";
        return false;
    }
    if (!TavOwnFolder::writeAll(m_fd, lines.constData(), lines.size(), m_end) || (flushed && !flush(m_fd))) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        // What was written of it is written over by the next entry.
        qWarning().noquote() << QStringLiteral("****the record of pending writes could not take an entry: ") + error;
        return false;
    }
    setEnd(end);
    return true;
}

void TavSideRecordFile::lookAtName(bool* cut, bool* gone) const
{
    struct stat open;
    const bool stated = ::fstat(m_fd, &open) == 0;
    *cut = !stated || open.st_size < m_end;
    // Removed or replaced under the program: what it had is no longer where the next start looks.
    *gone = !stated || !TavProgramFolder::folder().holds(QLatin1String(kName), open);
}

void TavSideRecordFile::removeNamed()
{
    TavProgramFolder::folder().remove(QLatin1String(kName));
}

void TavSideRecordFile::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    setEnd(0);
}

void TavSideRecordFile::close(bool dropIt)
{
    const TavOwnFolder& folder = TavProgramFolder::folder();
    // Only the record this run holds goes.
    struct stat open;
    const bool ours = m_fd >= 0 && ::fstat(m_fd, &open) == 0 && folder.holds(QLatin1String(kName), open);
    closeFile();
    if (ours && dropIt)
        folder.remove(QLatin1String(kName));
}

QString TavSideRecordFile::setAside()
{
    const TavOwnFolder& folder = TavProgramFolder::folder();
    // The name moves, whatever it names stays as it is.
    QString keptAs;
    if (folder.setAside(QLatin1String(kName), &keptAs))
        return folder.filePath(keptAs);
    const QString error = QString::fromLocal8Bit(std::strerror(errno));
    folder.remove(QLatin1String(kName));
    return QStringLiteral("nothing: it could not be moved (%1), it is removed").arg(error);
}
