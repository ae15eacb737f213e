#pragma once

#include "TavReplay.h"
#include "TavWrite.h"

#include <QList>

#include <functional>

// The writes handed to the program's writer and not yet in the file, in their order: those tried before and waiting
// again, or read ahead from the side record (the front); those read back from the side record and not read yet (the
// replay); those handed since (waiting); and the try under way (in flight). TavWriteQueue keeps it under its lock.
class TavWriteOrder
{
public:
    enum class Recording {
        Due, // not recorded yet: not tried before it is, or the record refused it
        Recorded,
        Refused // the side record could not take it: it is in memory only
    };
    struct Entry
    {
        quint64 id = 0; // the queue's own name for the write
        QList<quint64> replaced; // the names of the writes it took the place of
        TavWrite write;
        Recording recording = Recording::Due;
        QList<quint64> seqs; // its entries in the side record, and those of the writes it took the place of
        bool unread = false; // read back from the side record, its data not read from its entry yet
    };

    // A write handed over: after those handed before, in the place of one waiting with the same kind and key.
    void hand(const TavWrite& write);
    // The side record's writes, older than anything handed since, go first; what was recorded before and still
    // waits came back with them.
    void putFirst(const TavReplay& replay);

    // Every write, the try under way first; those of the replay without their data.
    QList<Entry> all() const;
    // Every write in the order of all(), none copied: those of the replay as their outlines.
    void forEachWrite(const std::function<void(const TavWrite& write)>& visit) const;
    bool isEmpty() const;
    Entry* find(quint64 id);
    QList<Entry>& inFlight() { return m_inFlight; }
    const QList<Entry>& inFlight() const { return m_inFlight; }
    // The front, the waiting writes and the try under way.
    QList<QList<Entry>*> lists() { return { &m_inFlight, &m_front, &m_waiting }; }
    QList<const QList<Entry>*> lists() const { return { &m_inFlight, &m_front, &m_waiting }; }
    // Every write not recorded is due again, what the replay still holds read now.
    void recordAgain();

    // The next writes, most of them at most, up to the first one not recorded yet or still being read, into the
    // try under way. Those of the replay come unread: TavReplay::writes() reads them, outside the lock, and fill()
    // puts them in.
    TavReplay takeBatch(int most);
    // The next of the replay, at most most, into the front unread; empty when there are none.
    TavReplay readAhead(int most);
    // True when one of them is due for recording (the record lost its entries meanwhile).
    bool fillFront(const QList<TavWrite>& read) { return fill(&m_front, read); }
    bool fillInFlight(const QList<TavWrite>& read) { return fill(&m_inFlight, read); }
    bool hasReplay() const { return !m_replay.isEmpty(); }

    // The try under way did not go in: the writes at the places given are dropped, the rest wait again first, a
    // newer write of a key in the place of theirs.
    void failed(const QList<int>& dropped, bool maybeWritten);

private:
    // The write i places after the replay's next, unread: recorded under its seq, its data still in its entry.
    static Entry unreadOf(const TavReplay& replay, int i);
    void queue(const Entry& entry, QList<Entry>* list);
    TavReplay split(int most, QList<Entry>* into);
    bool fill(QList<Entry>* list, QList<TavWrite> read);

    quint64 m_nextId = 1;
    QList<Entry> m_front;
    TavReplay m_replay;
    QList<Entry> m_waiting;
    QList<Entry> m_inFlight;
};
