#pragma once

#include "TavSideRecordReader.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>

template<typename T> class TavSingleton;

// The record, beside the database file, of every write handed to the program's writer and not yet in the file:
// an entry is on the disk (written and flushed) before the writer first tries it, so that a kill or a power cut at
// any moment loses none of it, and the next start writes it. While the program runs the record holds room on the
// disk for its entries and writes them into it, so that it takes them when the disk is full too.
//
// The file is opened as what it must be, never through a link: a regular file of the program folder. Anything
// else at its name (a link, a folder, a record grown beyond any lesson) is set aside under another name, logged,
// and a fresh record made. Plain writes: someone shortening the file under the program costs its entries, not the
// program.
class TavSideRecord
{
public:
    static TavSideRecord* getInstance();
    // "TAVSqlite.db.pending" beside the database file.
    static QString path();

    // At start: what the record holds and has not settled (TavSideRecordReader checks every line of it). The
    // record is written anew with just these, and room is held for more. One log line tells what was set aside.
    QList<TavRecordedWrite> load();
    // Appends the writes, one entry each, flushed to the disk before it returns; seqs gets their entries in
    // order. False, with none of them recorded, when the record cannot take them.
    bool add(const QList<TavWrite>& writes, QList<quint64>* seqs);
    // The entries are in the database file now, or set aside: dropped from the record. Not flushed: an entry
    // read back at the next start is looked for in the file first in any case.
    bool settle(const QList<quint64>& seqs);
    // False, once, when the record was found shortened under the program: the entries it had are gone from it and
    // must be recorded again. It takes entries again from its start.
    bool isWhole();
    // Entries recorded and not settled.
    int pendingCount() const;
    // Room for at least bytes more held on the disk, held now when it is not: false when the disk has not that much
    // or the record cannot be written. Quick when the room is there.
    bool holdRoom(qint64 bytes);
    // At the program's end: the record goes when nothing is left in it.
    void close();

    // Room held on the disk for the record while the program runs.
    static constexpr qint64 kRoomBytes = 8 * 1024 * 1024;
    // The least room taken when the disk has not the whole.
    static constexpr qint64 kLeastRoomBytes = 64 * 1024;
    // A record beyond this is no record of a lesson's writes: it is set aside unread, and the record grows no
    // further.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

private:
    friend class TavSingleton<TavSideRecord>;
    TavSideRecord() = default;

    enum class Found { Nothing, Read, Aside };
    // Reads the record at its name, at most kMaxBytes, up to the room after its entries; anything at the name
    // that is not a record of its own is set aside.
    Found readBack(QByteArray* content, QString* why);
    // Makes the record anew with content, room held after it, in the place of what stands at its name; what stands
    // there is kept under another name first when keepWhy says why. told gets what went wrong, for the log.
    bool writeFresh(const QByteArray& content, const QString& keepWhy, QString* told);
    // Opens the record at its name for more entries, after content (read back from it).
    bool openAt(const QByteArray& content);
    bool ensureOpen();
    bool makeRoom(qint64 wanted, qint64 least);
    bool append(const QByteArray& lines, bool flush);
    void setEnd(qint64 end);
    void closeFile();
    // Moves what stands at the record's name aside; where to, for the log.
    QString setAside();

    mutable QMutex m_mutex;
    int m_fd = -1;
    qint64 m_size = 0; // of the file: the entries and the room after them
    qint64 m_end = 0; // where the entries end and the room begins
    std::atomic<qint64> m_free { 0 }; // m_size - m_end, read without the mutex
    QSet<quint64> m_pending;
    quint64 m_nextSeq = 1;
    bool m_cut = false; // found shortened, not told yet
};
