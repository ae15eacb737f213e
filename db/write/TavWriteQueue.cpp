/*
 * Wraps TavWriteOrder behind one mutex and two wait parties, so the interface thread,
 * TavWriteAhead and TavWriteThread can share it. Each party counts its changes; a waiter passes
 * the count it saw and sleeps only if nothing changed since, so a wake between two waits is not
 * lost. takeBatch and readAhead read replay data outside the lock and fill it in afterwards, while
 * a one-thread pool reads the next batch during the current try. m_held keeps the rounds held
 * open, and batchWritten drops a hold when a written write ends its round.
 */
#include "TavWriteQueue.h"

#include "TavWriteKinds.h"

#include <QMutexLocker>

TavWriteQueue::TavWriteQueue()
{
    // At most one read ahead runs at a time; m_readingAhead guards the same.
    m_readAhead.setMaxThreadCount(1);
}

void TavWriteQueue::changed(Party* party) const
{
    ++party->changes;
    // The count moves as well as the wake, for a waiter not yet asleep.
    party->changed.wakeAll();
}

void TavWriteQueue::wake()
{
    QMutexLocker locker(&m_mutex);
    changed(&m_writer);
    changed(&m_ahead);
}

void TavWriteQueue::wait(QMutex* mutex, Party* party, quint64* seen, QDeadlineTimer deadline)
{
    // Seen 3 with changes 4 returns at once; seen 4 waits for a wake or the deadline. Either way
    // seen takes the current count.
    if (*seen == party->changes)
        party->changed.wait(mutex, deadline);
    *seen = party->changes;
}

void TavWriteQueue::waitForChange(quint64* seen, QDeadlineTimer deadline)
{
    QMutexLocker locker(&m_mutex);
    wait(&m_mutex, &m_writer, seen, deadline);
}

void TavWriteQueue::waitForRecording(quint64* seen, QDeadlineTimer deadline)
{
    QMutexLocker locker(&m_mutex);
    wait(&m_mutex, &m_ahead, seen, deadline);
}

void TavWriteQueue::hand(const TavWrite& write)
{
    QMutexLocker locker(&m_mutex);
    m_order.hand(write);
    // The writer has nothing new before it is recorded.
    changed(&m_ahead);
}

void TavWriteQueue::startLoading()
{
    QMutexLocker locker(&m_mutex);
    m_loading = true;
    changed(&m_ahead);
}

void TavWriteQueue::putFirst(const TavReplay& replay)
{
    QMutexLocker locker(&m_mutex);
    m_order.putFirst(replay);
    m_loading = false;
    changed(&m_writer);
}

bool TavWriteQueue::waitUntilLoaded(QDeadlineTimer deadline) const
{
    QMutexLocker locker(&m_mutex);
    while (m_loading) {
        // putFirst signals m_writer; on a timeout the answer is whether loading ended meanwhile.
        if (!m_writer.changed.wait(&m_mutex, deadline))
            return !m_loading;
    }
    return true;
}

void TavWriteQueue::holdRound(int round, int localRecordID, const QString& lessonUUID)
{
    QMutexLocker locker(&m_mutex);
    m_held.insert(round, { localRecordID, lessonUUID });
}

void TavWriteQueue::dropHolds()
{
    QMutexLocker locker(&m_mutex);
    m_held.clear();
}

QHash<int, TavWriteQueue::Held> TavWriteQueue::roundsHeld() const
{
    QMutexLocker locker(&m_mutex);
    // Holds go in first, then each waiting write in order overwrites, so the last write of a round
    // names its lesson.
    QHash<int, Held> rounds = m_held;
    // The later write of a round names its lesson.
    m_order.forEachWrite([&rounds](const TavWrite& write) {
        if (write.round != -1)
            rounds.insert(write.round, { write.localRecordID, write.lessonUUID });
    });
    return rounds;
}

QSet<QString> TavWriteQueue::lessonsHeld(int localRecordID) const
{
    QMutexLocker locker(&m_mutex);
    QSet<QString> uuids;
    for (const Held& held : m_held) {
        if (held.localRecordID == localRecordID)
            uuids.insert(held.lessonUUID);
    }
    m_order.forEachWrite([&uuids, localRecordID](const TavWrite& write) {
        if (write.localRecordID == localRecordID)
            uuids.insert(write.lessonUUID);
    });
    return uuids;
}

QList<TavWriteQueue::Entry> TavWriteQueue::entries() const
{
    QMutexLocker locker(&m_mutex);
    return m_order.all();
}

bool TavWriteQueue::isIdle() const
{
    QMutexLocker locker(&m_mutex);
    return m_order.isEmpty() && !m_loading;
}

bool TavWriteQueue::allRecorded() const
{
    QMutexLocker locker(&m_mutex);
    // What the replay holds came from the record.
    for (const QList<Entry>* list : m_order.lists()) {
        for (const Entry& entry : *list) {
            // Only a Refused entry gives false; Due entries and the replay do not.
            if (entry.recording == Recording::Refused)
                return false;
        }
    }
    return true;
}

QList<TavWriteQueue::Entry> TavWriteQueue::takeDue(bool withRefused)
{
    QMutexLocker locker(&m_mutex);
    QList<Entry> due;
    for (const QList<Entry>* list : m_order.lists()) {
        for (const Entry& entry : *list) {
            // One whose data is being read is recorded once it is.
            if (!entry.unread
                && (entry.recording == Recording::Due || (withRefused && entry.recording == Recording::Refused)))
                due.append(entry);
        }
    }
    return due;
}

void TavWriteQueue::noteRecorded(const Entry& taken, const QList<quint64>& seqs)
{
    QMutexLocker locker(&m_mutex);
    Entry* entry = m_order.find(taken.id);
    // find also matches an entry that took the taken one's place: its seqs gain the taken write's
    // entries but it stays Due, since its own newer data is not on the record.
    if (entry) {
        entry->seqs += seqs;
        if (entry->id == taken.id)
            entry->recording = Recording::Recorded;
    }
    changed(&m_writer);
}

void TavWriteQueue::noteRefused(const Entry& taken)
{
    QMutexLocker locker(&m_mutex);
    Entry* entry = m_order.find(taken.id);
    // As with noteRecorded, a newer write that replaced the taken one keeps its own state.
    if (entry && entry->id == taken.id)
        entry->recording = Recording::Refused;
    changed(&m_writer);
}

void TavWriteQueue::recordAgain()
{
    QMutexLocker locker(&m_mutex);
    // What was read back and not taken yet is in memory alone from now on: it is read and recorded with the rest.
    m_order.recordAgain();
    changed(&m_ahead);
}

void TavWriteQueue::readAhead()
{
    TavReplay unread;
    {
        QMutexLocker locker(&m_mutex);
        // No read ahead while loading or while another is under way.
        if (m_readingAhead || m_loading)
            return;
        unread = m_order.readAhead(kBatchWrites);
        // Set before the lock is let go, so takeBatch starts no second read meanwhile.
        m_readingAhead = !unread.isEmpty();
        if (!m_readingAhead)
            return;
    }
    const QList<TavWrite> writes = unread.writes();
    QMutexLocker locker(&m_mutex);
    m_readingAhead = false;
    // The record lost its entries while they were read: they are recorded again, as the rest.
    if (m_order.fillFront(writes))
        changed(&m_ahead);
    changed(&m_writer);
}

QList<TavWriteQueue::Entry> TavWriteQueue::takeBatch()
{
    TavReplay unread;
    {
        QMutexLocker locker(&m_mutex);
        // One try at a time: a non-empty in-flight list means the last try is not settled yet.
        if (m_loading || !m_order.inFlight().isEmpty())
            return {};
        // Not past what is being read ahead.
        unread = m_order.takeBatch(kBatchWrites);
        // The next batch of the record is read while this one is tried.
        if (m_order.hasReplay() && !m_readingAhead)
            m_readAhead.start([this] { readAhead(); });
        if (unread.isEmpty())
            return m_order.inFlight();
    }
    // Read from their entries outside the lock: the interface thread hands writes over meanwhile.
    const QList<TavWrite> writes = unread.writes();
    QMutexLocker locker(&m_mutex);
    // A true result means a filled write is due for recording, so it waits for TavWriteAhead
    // before any try.
    if (m_order.fillInFlight(writes))
        changed(&m_ahead);
    return m_order.inFlight();
}

QList<quint64> TavWriteQueue::seqsInFlight(const QList<int>& places, bool all) const
{
    QMutexLocker locker(&m_mutex);
    QList<quint64> seqs;
    const QList<Entry>& inFlight = m_order.inFlight();
    for (int i = 0; i < inFlight.size(); ++i) {
        // all ignores places; places {0, 2} give the first and third writes' seqs.
        if (all || places.contains(i))
            seqs += inFlight.at(i).seqs;
    }
    return seqs;
}

void TavWriteQueue::batchWritten()
{
    QMutexLocker locker(&m_mutex);
    for (const Entry& entry : qAsConst(m_order.inFlight())) {
        // A write that ends its round frees that round's hold.
        if (TavWriteKinds::of(entry.write.kind).endsRound)
            m_held.remove(entry.write.round);
    }
    // Cleared only after the holds, which read the in-flight writes.
    m_order.inFlight().clear();
}

void TavWriteQueue::batchFailed(const QList<int>& dropped, bool maybeWritten)
{
    QMutexLocker locker(&m_mutex);
    // Under the lock, so nothing handed meanwhile slips ahead of the retried writes.
    m_order.failed(dropped, maybeWritten);
}
