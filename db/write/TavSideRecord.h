#pragma once

#include "TavReplay.h"
#include "TavSideRecordFile.h"
#include "TavWrite.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

template<typename T> class TavSingleton;

// The record, beside the database file, of every write handed to the program's writer and not yet in the file:
// an entry is on the disk (written and flushed) before the writer first tries it, so that a kill or a power cut at
// any moment loses none of it, and the next start writes it. Its lines are TavRecordFormat's, read back by
// TavSideRecordReader; its file is TavSideRecordFile, which opens it only as what it must be.
class TavSideRecord
{
public:
    static TavSideRecord* getInstance();
    // "TAVSqlite.db.pending" beside the database file.
    static QString path() { return TavSideRecordFile::path(); }

    // At start: what the record holds and has not settled (TavSideRecordReader checks every line of it), to be read
    // a batch at a time. The record is written anew with just these, and room is held for more. One log line tells
    // what was set aside, and one that its last line was cut short by a kill or a power cut.
    TavReplay load();
    // Appends the writes, one entry each, flushed to the disk before it returns; seqs gets their entries in
    // order. False, with none of them recorded, when the record cannot take them (or an entry would be longer than
    // the record reads back).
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

    static constexpr qint64 kRoomBytes = TavSideRecordFile::kRoomBytes;
    static constexpr qint64 kMaxBytes = TavSideRecordFile::kMaxBytes;

private:
    friend class TavSingleton<TavSideRecord>;
    TavSideRecord() = default;

    bool ensureOpen();

    mutable QMutex m_mutex;
    TavSideRecordFile m_file;
    QSet<quint64> m_pending;
    quint64 m_nextSeq = 1;
};
