/*
 * Keeps a record file of writes not yet in the database, so that a later start can write them
 * again. load reads the record, takes its pending entries as the replay and writes the file anew
 * with only those; add appends entries and gives back their seqs; settle appends a line naming
 * seqs that are done; isWhole notices a record that another program shortened or removed. The
 * file, the pending seqs and the next seq are shared state, read and changed under m_mutex.
 */
#include "TavSideRecord.h"

#include "Singleton.h"
#include "TavRecordFormat.h"
#include "TavSideRecordReader.h"

#include <QMutexLocker>
#include <QPair>
#include <QVector>
#include <QtDebug>

TavSideRecord* TavSideRecord::getInstance()
{
    return TavSingleton<TavSideRecord>::instance();
}

// Resets the file and the seqs before reading, so nothing of an earlier state survives a second
// load.
TavReplay TavSideRecord::load()
{
    QMutexLocker locker(&m_mutex);
    m_file.closeFile();
    m_pending.clear();
    m_nextSeq = 1;
    m_file.dropLegacyList();

    QByteArray content;
    QString told;
    const TavSideRecordFile::Found found = m_file.readBack(&content, &told);
    const bool read = found == TavSideRecordFile::Found::Read;
    // A record that could not be read is read as empty, so it gives no replay.
    const TavSideRecordReader reader(read ? content : QByteArray());
    const bool ours = read && reader.hasHeader();
    QString keep; // why the record as it was is kept for the administrator
    // keep is set when the content does not begin with the header, or when the reader set lines
    // aside.
    if (read && !content.isEmpty() && !reader.hasHeader())
        keep = QStringLiteral("it does not begin as the record does");
    else if (reader.setAside() > 0)
        keep = QStringLiteral("%1 of its lines were set aside, the first: %2")
                   .arg(reader.setAside())
                   .arg(reader.firstProblem());
    // Where a kill or a power cut stopped an append: the record ends there, nothing of it is damaged.
    if (reader.cutShortAt() >= 0)
        told += QStringLiteral("; its last line was cut short by a kill or a power cut and is dropped: ")
            + QString::fromUtf8(content.mid(reader.cutShortAt(), 200)).simplified();

    // Written anew with what is left, each write in one entry under its newest seq.
    TavReplay replay = reader.pending();
    QVector<QPair<int, int>> lines;
    lines.reserve(replay.size());
    for (int i = 0; i < replay.size(); ++i) {
        // The replay's seqs become pending, so a later settle of them reaches the record.
        m_pending.insert(replay.seqAt(i));
        lines.append(replay.lineAt(i));
    }
    // New entries go on from the reader's next seq and reuse none of the record.
    m_nextSeq = reader.nextSeq();
    // Three ways: written anew, left as it was and opened at its end, or closed to entries.
    if (m_file.writeFresh(TavRecordFormat::header(), content, lines, keep, &told)) {
        // In its place now.
    } else if (ours && m_file.openAt(content, reader.cutShortAt())) {
        // Not written anew (a full disk): the record as it was still says the same, and takes more after its end.
        if (!keep.isEmpty())
            told += QStringLiteral("; ") + keep + QStringLiteral(", left in place");
    } else {
        // Only a record that was read and had a problem is set aside.
        if (!keep.isEmpty() && read)
            told += QStringLiteral("; ") + keep + QStringLiteral(", set aside as ") + m_file.setAside();
        told += QStringLiteral("; it cannot take entries now");
    }
    if (!replay.isEmpty())
        told += QStringLiteral("; %1 writes of an earlier run are to be written into the file").arg(replay.size());
    if (!told.isEmpty())
        qWarning().noquote() << QStringLiteral("****the record of pending writes") + told;
    return replay;
}

// Called with m_mutex held. A record that begins with the header is opened where a cut line
// begins; any other content is set aside and a fresh record is written.
bool TavSideRecord::ensureOpen()
{
    if (m_file.isOpen())
        return true;
    QByteArray content;
    QString told;
    const TavSideRecordFile::Found found = m_file.readBack(&content, &told);
    const bool ours = found == TavSideRecordFile::Found::Read && content.startsWith(TavRecordFormat::header());
    if (found == TavSideRecordFile::Found::Read && !ours && !content.isEmpty())
        told += QStringLiteral(": it does not begin as the record does, set aside as ") + m_file.setAside();
    const bool opened = ours ? m_file.openAt(content, TavRecordFormat::cutShortAt(content))
                             : m_file.writeFresh(TavRecordFormat::header(), QByteArray(), {}, QString(), &told);
    if (!told.isEmpty())
        qWarning().noquote() << QStringLiteral("****the record of pending writes") + told;
    return opened;
}

// Every line is built before anything is written, so one entry too large fails the batch with
// nothing appended. Seqs follow m_nextSeq: from 10, three writes get 10, 11 and 12 and the next is
// 13; m_nextSeq moves only after the append succeeds.
bool TavSideRecord::add(const QList<TavWrite>& writes, QList<quint64>* seqs)
{
    if (writes.isEmpty())
        return true;
    QMutexLocker locker(&m_mutex);
    QByteArray lines;
    for (int i = 0; i < writes.size(); ++i) {
        const QByteArray line = TavRecordFormat::entryLine(writes.at(i), m_nextSeq + quint64(i));
        // An entry the next start would set aside unread is no safer in the record than in memory.
        if (!TavRecordFormat::fitsItsKind(writes.at(i).kind, line.size() - 1)) {
            qWarning() << "****the record of pending writes takes no entry of" << line.size() << "bytes";
            return false;
        }
        lines += line;
    }
    if (!ensureOpen() || !m_file.append(lines, true))
        return false;
    for (int i = 0; i < writes.size(); ++i) {
        seqs->append(m_nextSeq);
        m_pending.insert(m_nextSeq++);
    }
    return true;
}

// Seqs not pending are skipped; when none is left nothing is written and it returns true.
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
    // The file is not opened here; seqs leave m_pending only after their settle line is appended.
    if (!m_file.isOpen() || !m_file.append(TavRecordFormat::settleLine(settled), false))
        return false;
    for (quint64 seq : qAsConst(settled))
        m_pending.remove(seq);
    return true;
}

// True while the record is closed or unchanged. Otherwise pending seqs are forgotten, a shortened
// record is removed before it is opened again, and false tells the caller to record its entries
// again.
bool TavSideRecord::isWhole()
{
    QMutexLocker locker(&m_mutex);
    if (!m_file.isOpen())
        return true;
    bool cut = false;
    bool gone = false;
    m_file.lookAtName(&cut, &gone);
    if (!cut && !gone)
        return true;
    qWarning() << "****the record of pending writes was" << (cut ? "shortened" : "removed")
               << "by another program: its entries are recorded again";
    m_file.closeFile();
    m_pending.clear();
    if (cut)
        m_file.removeNamed();
    ensureOpen();
    return false;
}

int TavSideRecord::pendingCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_pending.size();
}

// hasRoom is asked before the lock; only when room is short is the lock taken to open the record
// and hold room.
bool TavSideRecord::holdRoom(qint64 bytes)
{
    if (m_file.hasRoom(bytes))
        return true;
    QMutexLocker locker(&m_mutex);
    return ensureOpen() && m_file.holdRoom(bytes);
}

// The file learns whether any write is still pending as it closes.
void TavSideRecord::close()
{
    QMutexLocker locker(&m_mutex);
    m_file.close(m_pending.isEmpty());
}
