#pragma once

#include "TavReplay.h"
#include "TavWrite.h"
#include "TavWriteOrder.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

// The writes handed to the program's writer and not yet in the file, in hand-over order, each with its entries in
// the side record, and the rounds held open for them. Three parties share it: the interface thread hands writes
// over and asks what is held; TavWriteAhead records each write before TavWriteThread may try it. What a start reads
// back from the side record goes first, read from its entries a batch at a time (TavReplay); every try takes a
// bounded batch, so that a try that fails or is cut off redoes little, and what is handed meanwhile waits for no
// more than the batch under way.
class TavWriteQueue
{
public:
    using Recording = TavWriteOrder::Recording;
    using Entry = TavWriteOrder::Entry;
    struct Held
    {
        int localRecordID = -1;
        QString lessonUUID;
    };

    TavWriteQueue();

    // The most writes a try takes.
    static constexpr int kBatchWrites = 2000;

    // After those handed before; in the place of one waiting with the same key.
    void hand(const TavWrite& write);
    // At a start: no batch is taken until the side record's writes are read back and put first.
    void startLoading();
    // The side record's writes, older than anything handed since, go first; what was recorded before and still
    // waits came back with them.
    void putFirst(const TavReplay& replay);
    // False when the side record is still being read back at the deadline.
    bool waitUntilLoaded(QDeadlineTimer deadline) const;

    // From the start of a round until a write that ends it is written, nothing else ends the round.
    void holdRound(int round, int localRecordID, const QString& lessonUUID);
    // The holds belong to the file opened before.
    void dropHolds();
    // The rounds held, by a hold or by a write of them that waits, with their lessons.
    QHash<int, Held> roundsHeld() const;
    // The UUIDs of the lessons with that id that a write or a held round belongs to.
    QSet<QString> lessonsHeld(int localRecordID) const;

    // Every write not in the file, the try under way first; those read back and not taken yet without their data.
    QList<Entry> entries() const;
    bool isIdle() const;
    // False while a write is in memory only.
    bool allRecorded() const;

    // For TavWriteAhead: the writes due for recording, those the record refused before too when withRefused.
    QList<Entry> takeDue(bool withRefused);
    // The write (as taken) is on the record under seqs, or the record refused it. A newer write that took its
    // place meanwhile is recorded on its own.
    void noteRecorded(const Entry& taken, const QList<quint64>& seqs);
    void noteRefused(const Entry& taken);
    // The side record lost its entries: every write is due for recording again.
    void recordAgain();

    // For TavWriteThread: the waiting writes up to the first one still due for recording, kBatchWrites at most;
    // they are the try under way now. Empty while the side record is read back.
    QList<Entry> takeBatch();
    // The side record's entries of the writes of the try under way: all of them, or those at the places given.
    QList<quint64> seqsInFlight(const QList<int>& places, bool all) const;
    // The try under way went in: its rounds' holds go.
    void batchWritten();
    // The try under way did not: the writes at the places given are dropped, the rest wait again before what came
    // meanwhile, a newer write of a key in the place of theirs.
    void batchFailed(const QList<int>& dropped, bool maybeWritten);

    // Wakes both threads (an end, a pause over).
    void wake();
    // The writer's wait: until a write may be ready to try (or wake()), or the deadline. The count of changes seen
    // so far is passed and updated.
    void waitForChange(quint64* seen, QDeadlineTimer deadline);
    // TavWriteAhead's: until a write may be due for recording (or wake()), or the deadline.
    void waitForRecording(quint64* seen, QDeadlineTimer deadline);

private:
    // Who waits for a kind of change: each is woken only for its own.
    struct Party
    {
        QWaitCondition changed;
        quint64 changes = 0;
    };

    // Reads the record's next batch into the front while the writer tries the one before.
    void readAhead();
    // With m_mutex held.
    void changed(Party* party) const;
    static void wait(QMutex* mutex, Party* party, quint64* seen, QDeadlineTimer deadline);

    mutable QMutex m_mutex;
    mutable Party m_writer; // writes ready to try; the side record read back
    mutable Party m_ahead; // writes due for recording; the side record to read back
    TavWriteOrder m_order;
    QHash<int, Held> m_held; // round to its lesson
    bool m_loading = false;
    bool m_readingAhead = false;
    QThreadPool m_readAhead; // one thread
};
