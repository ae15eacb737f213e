#include "TavWriteQueue.h"

#include <QMutexLocker>

void TavWriteQueue::changed()
{
    ++m_changes;
    m_changed.wakeAll();
}

void TavWriteQueue::wake()
{
    QMutexLocker locker(&m_mutex);
    changed();
}

void TavWriteQueue::waitForChange(quint64* seen, QDeadlineTimer deadline)
{
    QMutexLocker locker(&m_mutex);
    if (*seen == m_changes)
        m_changed.wait(&m_mutex, deadline);
    *seen = m_changes;
}

void TavWriteQueue::queue(const Entry& entry)
{
    if (!entry.write.key.isEmpty()) {
        for (Entry& earlier : m_waiting) {
            if (earlier.write.key != entry.write.key || earlier.write.kind != entry.write.kind)
                continue;
            // In the place of the earlier one, with its entries in the side record: they go once this is written.
            Entry newer = entry;
            newer.replaced = earlier.replaced + QList<quint64> { earlier.id } + entry.replaced;
            newer.seqs = earlier.seqs + entry.seqs;
            newer.write.maybeWritten = entry.write.maybeWritten || earlier.write.maybeWritten;
            earlier = newer;
            return;
        }
    }
    m_waiting.append(entry);
}

TavWriteQueue::Entry* TavWriteQueue::find(quint64 id)
{
    for (QList<Entry>* list : { &m_waiting, &m_inFlight }) {
        for (Entry& entry : *list) {
            if (entry.id == id || entry.replaced.contains(id))
                return &entry;
        }
    }
    return nullptr;
}

void TavWriteQueue::hand(const TavWrite& write)
{
    QMutexLocker locker(&m_mutex);
    Entry entry;
    entry.id = m_nextId++;
    entry.write = write;
    queue(entry);
    changed();
}

void TavWriteQueue::startLoading()
{
    QMutexLocker locker(&m_mutex);
    m_loading = true;
    changed();
}

void TavWriteQueue::putFirst(const QList<TavRecordedWrite>& recorded)
{
    QMutexLocker locker(&m_mutex);
    const QList<Entry> waiting = m_waiting;
    m_waiting.clear();
    for (const TavRecordedWrite& write : recorded) {
        Entry entry;
        entry.id = m_nextId++;
        entry.write = write.write;
        entry.recording = Recording::Recorded;
        entry.seqs = write.seqs;
        queue(entry);
    }
    for (const Entry& entry : waiting) {
        if (entry.recording != Recording::Recorded)
            queue(entry);
    }
    m_loading = false;
    changed();
}

bool TavWriteQueue::waitUntilLoaded(QDeadlineTimer deadline) const
{
    QMutexLocker locker(&m_mutex);
    while (m_loading) {
        if (!m_changed.wait(&m_mutex, deadline))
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
    QHash<int, Held> rounds = m_held;
    for (const QList<Entry>* list : { &m_waiting, &m_inFlight }) {
        for (const Entry& entry : *list) {
            if (entry.write.round != -1)
                rounds.insert(entry.write.round, { entry.write.localRecordID, entry.write.lessonUUID });
        }
    }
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
    for (const QList<Entry>* list : { &m_waiting, &m_inFlight }) {
        for (const Entry& entry : *list) {
            if (entry.write.localRecordID == localRecordID)
                uuids.insert(entry.write.lessonUUID);
        }
    }
    return uuids;
}

QList<TavWriteQueue::Entry> TavWriteQueue::entries() const
{
    QMutexLocker locker(&m_mutex);
    return m_inFlight + m_waiting;
}

bool TavWriteQueue::isIdle() const
{
    QMutexLocker locker(&m_mutex);
    return m_waiting.isEmpty() && m_inFlight.isEmpty() && !m_loading;
}

bool TavWriteQueue::allRecorded() const
{
    QMutexLocker locker(&m_mutex);
    for (const QList<Entry>* list : { &m_waiting, &m_inFlight }) {
        for (const Entry& entry : *list) {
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
    for (const QList<Entry>* list : { &m_inFlight, &m_waiting }) {
        for (const Entry& entry : *list) {
            if (entry.recording == Recording::Due || (withRefused && entry.recording == Recording::Refused))
                due.append(entry);
        }
    }
    return due;
}

void TavWriteQueue::noteRecorded(const Entry& taken, const QList<quint64>& seqs)
{
    QMutexLocker locker(&m_mutex);
    Entry* entry = find(taken.id);
    if (entry) {
        entry->seqs += seqs;
        if (entry->id == taken.id)
            entry->recording = Recording::Recorded;
    }
    changed();
}

void TavWriteQueue::noteRefused(const Entry& taken)
{
    QMutexLocker locker(&m_mutex);
    Entry* entry = find(taken.id);
    if (entry && entry->id == taken.id)
        entry->recording = Recording::Refused;
    changed();
}

void TavWriteQueue::recordAgain()
{
    QMutexLocker locker(&m_mutex);
    for (QList<Entry>* list : { &m_waiting, &m_inFlight }) {
        for (Entry& entry : *list) {
            entry.seqs.clear();
            if (entry.recording == Recording::Recorded)
                entry.recording = Recording::Due;
        }
    }
    changed();
}

QList<TavWriteQueue::Entry> TavWriteQueue::takeBatch()
{
    QMutexLocker locker(&m_mutex);
    if (m_loading || !m_inFlight.isEmpty())
        return {};
    int ready = 0;
    while (ready < m_waiting.size() && m_waiting.at(ready).recording != Recording::Due)
        ++ready;
    m_inFlight = m_waiting.mid(0, ready);
    m_waiting = m_waiting.mid(ready);
    return m_inFlight;
}

QList<quint64> TavWriteQueue::seqsInFlight(const QList<int>& places, bool all) const
{
    QMutexLocker locker(&m_mutex);
    QList<quint64> seqs;
    for (int i = 0; i < m_inFlight.size(); ++i) {
        if (all || places.contains(i))
            seqs += m_inFlight.at(i).seqs;
    }
    return seqs;
}

void TavWriteQueue::batchWritten()
{
    QMutexLocker locker(&m_mutex);
    for (const Entry& entry : qAsConst(m_inFlight)) {
        if (entry.write.endsRound())
            m_held.remove(entry.write.round);
    }
    m_inFlight.clear();
    changed();
}

void TavWriteQueue::batchFailed(const QList<int>& dropped, bool maybeWritten)
{
    QMutexLocker locker(&m_mutex);
    QList<Entry> again;
    for (int i = 0; i < m_inFlight.size(); ++i) {
        if (dropped.contains(i))
            continue;
        again.append(m_inFlight.at(i));
        again.last().write.maybeWritten = again.last().write.maybeWritten || maybeWritten;
    }
    // What came meanwhile is newer than what was tried, and goes after it.
    const QList<Entry> newer = m_waiting;
    m_waiting.clear();
    m_inFlight.clear();
    for (const Entry& entry : qAsConst(again))
        queue(entry);
    for (const Entry& entry : newer)
        queue(entry);
    changed();
}
