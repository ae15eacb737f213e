#include "TavWriteQueue.h"

#include "TavWriteKinds.h"

#include <QMutexLocker>

TavWriteQueue::TavWriteQueue()
{
    m_readAhead.setMaxThreadCount(1);
}

void TavWriteQueue::changed(Party* party) const
{
    ++party->changes;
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

void TavWriteQueue::queue(const Entry& entry, QList<Entry>* list)
{
    if (!entry.write.key.isEmpty()) {
        for (QList<Entry>* waiting : { &m_front, &m_waiting }) {
            for (Entry& earlier : *waiting) {
                if (earlier.write.key != entry.write.key || earlier.write.kind != entry.write.kind)
                    continue;
                // In the place of the earlier one, with its entries in the side record: they go once this is
                // written.
                Entry newer = entry;
                newer.replaced = earlier.replaced + QList<quint64> { earlier.id } + entry.replaced;
                newer.seqs = earlier.seqs + entry.seqs;
                newer.write.maybeWritten = entry.write.maybeWritten || earlier.write.maybeWritten;
                earlier = newer;
                return;
            }
        }
    }
    list->append(entry);
}

TavWriteQueue::Entry* TavWriteQueue::find(quint64 id)
{
    for (QList<Entry>* list : { &m_front, &m_waiting, &m_inFlight }) {
        for (Entry& entry : *list) {
            if (entry.id == id || entry.replaced.contains(id))
                return &entry;
        }
    }
    return nullptr;
}

QList<TavWriteQueue::Entry> TavWriteQueue::replayEntries() const
{
    QList<Entry> entries;
    for (int i = 0; i < m_replay.size(); ++i) {
        Entry entry;
        entry.write = m_replay.outline(i);
        entry.recording = Recording::Recorded;
        entry.seqs = { m_replay.seqAt(i) };
        entry.unread = true;
        entries.append(entry);
    }
    return entries;
}

void TavWriteQueue::hand(const TavWrite& write)
{
    QMutexLocker locker(&m_mutex);
    Entry entry;
    entry.id = m_nextId++;
    entry.write = write;
    queue(entry, &m_waiting);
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
    // What was recorded came back with the record; the rest goes after it.
    QList<Entry> kept;
    for (const QList<Entry>* list : { &m_front, &m_waiting }) {
        for (const Entry& entry : *list) {
            if (entry.recording != Recording::Recorded)
                kept.append(entry);
        }
    }
    m_front.clear();
    m_waiting.clear();
    m_replay = replay;
    for (const Entry& entry : qAsConst(kept))
        queue(entry, &m_waiting);
    m_loading = false;
    changed(&m_writer);
}

bool TavWriteQueue::waitUntilLoaded(QDeadlineTimer deadline) const
{
    QMutexLocker locker(&m_mutex);
    while (m_loading) {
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
    QHash<int, Held> rounds = m_held;
    for (const QList<Entry>& list : { m_front, replayEntries(), m_waiting, m_inFlight }) {
        for (const Entry& entry : list) {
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
    for (const QList<Entry>& list : { m_front, replayEntries(), m_waiting, m_inFlight }) {
        for (const Entry& entry : list) {
            if (entry.write.localRecordID == localRecordID)
                uuids.insert(entry.write.lessonUUID);
        }
    }
    return uuids;
}

QList<TavWriteQueue::Entry> TavWriteQueue::entries() const
{
    QMutexLocker locker(&m_mutex);
    return m_inFlight + m_front + replayEntries() + m_waiting;
}

bool TavWriteQueue::isIdle() const
{
    QMutexLocker locker(&m_mutex);
    return m_front.isEmpty() && m_replay.isEmpty() && m_waiting.isEmpty() && m_inFlight.isEmpty() && !m_loading;
}

bool TavWriteQueue::allRecorded() const
{
    QMutexLocker locker(&m_mutex);
    for (const QList<Entry>* list : { &m_front, &m_waiting, &m_inFlight }) {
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
    for (const QList<Entry>* list : { &m_inFlight, &m_front, &m_waiting }) {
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
    Entry* entry = find(taken.id);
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
    Entry* entry = find(taken.id);
    if (entry && entry->id == taken.id)
        entry->recording = Recording::Refused;
    changed(&m_writer);
}

void TavWriteQueue::recordAgain()
{
    QMutexLocker locker(&m_mutex);
    // What was read back and not taken yet is in memory alone from now on: it is read and recorded with the rest.
    TavRecordedWrite read;
    while (m_replay.take(&read)) {
        Entry entry;
        entry.id = m_nextId++;
        entry.write = read.write;
        m_front.append(entry);
    }
    for (QList<Entry>* list : { &m_front, &m_waiting, &m_inFlight }) {
        for (Entry& entry : *list) {
            entry.seqs.clear();
            if (entry.recording == Recording::Recorded)
                entry.recording = Recording::Due;
        }
    }
    changed(&m_ahead);
}

TavReplay TavWriteQueue::splitReplay(QList<Entry>* into)
{
    TavReplay unread = m_replay.split(kBatchWrites);
    for (int i = 0; i < unread.size(); ++i) {
        Entry entry;
        entry.id = m_nextId++;
        entry.write = unread.outline(i);
        entry.recording = Recording::Recorded;
        entry.seqs = { unread.seqAt(i) };
        entry.unread = true;
        into->append(entry);
    }
    return unread;
}

void TavWriteQueue::fill(QList<Entry>* list, QList<TavWrite> read)
{
    bool due = false;
    for (Entry& entry : *list) {
        if (!entry.unread || read.isEmpty())
            continue;
        entry.write = read.takeFirst();
        entry.unread = false;
        due = due || entry.recording == Recording::Due;
    }
    // The record lost its entries while they were read: they are recorded again, as the rest.
    if (due)
        changed(&m_ahead);
    changed(&m_writer);
}

QList<TavWrite> TavWriteQueue::read(const TavReplay& unread)
{
    QList<TavWrite> writes;
    for (const TavRecordedWrite& recorded : unread.writes())
        writes.append(recorded.write);
    return writes;
}

void TavWriteQueue::readAhead()
{
    TavReplay unread;
    {
        QMutexLocker locker(&m_mutex);
        if (m_readingAhead || m_loading || m_replay.isEmpty())
            return;
        m_readingAhead = true;
        unread = splitReplay(&m_front);
    }
    const QList<TavWrite> writes = read(unread);
    QMutexLocker locker(&m_mutex);
    m_readingAhead = false;
    fill(&m_front, writes);
}

QList<TavWriteQueue::Entry> TavWriteQueue::takeBatch()
{
    TavReplay unread;
    {
        QMutexLocker locker(&m_mutex);
        if (m_loading || !m_inFlight.isEmpty())
            return {};
        // In order, up to the first write not recorded yet, or still being read: what waits again or was read
        // ahead, what was read back, what came since.
        const auto takeReady = [this](QList<Entry>* list) {
            while (m_inFlight.size() < kBatchWrites && !list->isEmpty() && list->first().recording != Recording::Due
                   && !list->first().unread)
                m_inFlight.append(list->takeFirst());
            return list->isEmpty();
        };
        if (takeReady(&m_front) && !m_readingAhead) {
            unread = splitReplay(&m_inFlight);
            if (m_replay.isEmpty())
                takeReady(&m_waiting);
        }
        // The next batch of the record is read while this one is tried.
        if (!m_replay.isEmpty() && !m_readingAhead)
            m_readAhead.start([this] { readAhead(); });
        if (unread.isEmpty())
            return m_inFlight;
    }
    // Read from their entries outside the lock: the interface thread hands writes over meanwhile.
    const QList<TavWrite> writes = read(unread);
    QMutexLocker locker(&m_mutex);
    fill(&m_inFlight, writes);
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
        if (TavWriteKinds::of(entry.write.kind).endsRound)
            m_held.remove(entry.write.round);
    }
    m_inFlight.clear();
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
    // They go again first; what came meanwhile is newer and goes after them.
    const QList<Entry> front = m_front;
    const QList<Entry> newer = m_waiting;
    m_front.clear();
    m_waiting.clear();
    m_inFlight.clear();
    for (const Entry& entry : qAsConst(again))
        queue(entry, &m_front);
    for (const Entry& entry : front)
        queue(entry, &m_front);
    for (const Entry& entry : newer)
        queue(entry, &m_waiting);
}
