/*
 * Keeps the writes not yet in the file in four lists and moves entries forward through them: hand
 * and putFirst fill waiting and the replay, readAhead and takeBatch move writes into the front and
 * in flight, and failed puts the in-flight try back first. queue merges a write into an earlier
 * one of the same kind and key, so the newer write carries the older ids and seqs. Entries split
 * from the replay start unread until fill gives them their data. Ids count up from 1 in m_nextId.
 */
#include "TavWriteOrder.h"

void TavWriteOrder::queue(const Entry& entry, QList<Entry>* list)
{
    // Writes with an empty key are never merged; they are always appended.
    if (!entry.write.key.isEmpty()) {
        for (QList<Entry>* waiting : { &m_front, &m_waiting }) {
            for (Entry& earlier : *waiting) {
                if (earlier.write.key != entry.write.key || earlier.write.kind != entry.write.kind)
                    continue;
                // In the place of the earlier one, with its entries in the side record: they go once this is
                // written.
                Entry newer = entry;
                // Earlier id 4 that replaced {2}, merged with a newer that replaced nothing, gives
                // {2, 4}; find(2) and find(4) then both return this entry. It keeps the earlier
                // one's place but the newer id and recording state.
                newer.replaced = earlier.replaced + QList<quint64> { earlier.id } + entry.replaced;
                newer.seqs = earlier.seqs + entry.seqs;
                // Once any merged write may have gone in, the merged one may have too.
                newer.write.maybeWritten = entry.write.maybeWritten || earlier.write.maybeWritten;
                earlier = newer;
                return;
            }
        }
    }
    list->append(entry);
}

void TavWriteOrder::hand(const TavWrite& write)
{
    Entry entry;
    entry.id = m_nextId++;
    entry.write = write;
    queue(entry, &m_waiting);
}

void TavWriteOrder::putFirst(const TavReplay& replay)
{
    // What was recorded came back with the record; the rest goes after it.
    QList<Entry> kept;
    for (const QList<Entry>* list : { &m_front, &m_waiting }) {
        for (const Entry& entry : *list) {
            // Recorded entries are dropped because the replay already holds them; the others go
            // after it, merged again by queue. In-flight entries stay where they are.
            if (entry.recording != Recording::Recorded)
                kept.append(entry);
        }
    }
    m_front.clear();
    m_waiting.clear();
    m_replay = replay;
    for (const Entry& entry : qAsConst(kept))
        queue(entry, &m_waiting);
}

TavWriteOrder::Entry TavWriteOrder::unreadOf(const TavReplay& replay, int i)
{
    Entry entry;
    // The outline lacks data; seqs holds its single entry, and the id stays 0 unless split gives
    // one, as in all().
    entry.write = replay.outline(i);
    entry.recording = Recording::Recorded;
    entry.seqs = { replay.seqAt(i) };
    entry.unread = true;
    return entry;
}

QList<TavWriteOrder::Entry> TavWriteOrder::all() const
{
    QList<Entry> entries = m_inFlight + m_front;
    // Replay writes appear between the front and waiting, with id 0.
    for (int i = 0; i < m_replay.size(); ++i)
        entries.append(unreadOf(m_replay, i));
    return entries + m_waiting;
}

void TavWriteOrder::forEachWrite(const std::function<void(const TavWrite& write)>& visit) const
{
    for (const QList<Entry>* list : { &m_inFlight, &m_front }) {
        for (const Entry& entry : *list)
            visit(entry.write);
    }
    for (int i = 0; i < m_replay.size(); ++i)
        visit(m_replay.outline(i));
    for (const Entry& entry : m_waiting)
        visit(entry.write);
}

bool TavWriteOrder::isEmpty() const
{
    return m_front.isEmpty() && m_replay.isEmpty() && m_waiting.isEmpty() && m_inFlight.isEmpty();
}

TavWriteOrder::Entry* TavWriteOrder::find(quint64 id)
{
    for (QList<Entry>* list : { &m_front, &m_waiting, &m_inFlight }) {
        for (Entry& entry : *list) {
            if (entry.id == id || entry.replaced.contains(id))
                return &entry;
        }
    }
    return nullptr;
}

void TavWriteOrder::recordAgain()
{
    // writes() reads the whole replay's data here; it joins the end of the front with fresh ids.
    // Every seq is cleared and Recorded becomes Due; Refused stays Refused.
    for (const TavWrite& write : m_replay.writes()) {
        Entry entry;
        entry.id = m_nextId++;
        entry.write = write;
        m_front.append(entry);
    }
    m_replay = TavReplay();
    for (QList<Entry>* list : { &m_front, &m_waiting, &m_inFlight }) {
        for (Entry& entry : *list) {
            entry.seqs.clear();
            if (entry.recording == Recording::Recorded)
                entry.recording = Recording::Due;
        }
    }
}

TavReplay TavWriteOrder::split(int most, QList<Entry>* into)
{
    TavReplay unread = m_replay.split(most);
    for (int i = 0; i < unread.size(); ++i) {
        into->append(unreadOf(unread, i));
        // Unread entries get their own id here so that noteRecorded can find them.
        into->last().id = m_nextId++;
    }
    return unread;
}

bool TavWriteOrder::fill(QList<Entry>* list, QList<TavWrite> read)
{
    bool due = false;
    for (Entry& entry : *list) {
        // Read writes fill unread entries one each in list order; when read runs out the rest stay
        // unread.
        if (!entry.unread || read.isEmpty())
            continue;
        entry.write = read.takeFirst();
        entry.unread = false;
        due = due || entry.recording == Recording::Due;
    }
    return due;
}

TavReplay TavWriteOrder::readAhead(int most)
{
    return split(most, &m_front);
}

TavReplay TavWriteOrder::takeBatch(int most)
{
    // In order: what waits again or was read ahead, what was read back, what came since.
    const auto takeReady = [this, most](QList<Entry>* list) {
        // Stops at the first entry still due or unread, so nothing passes a write not yet
        // recorded; with most 2000 and 10 in flight, at most 1990 more move.
        while (m_inFlight.size() < most && !list->isEmpty() && list->first().recording != Recording::Due
               && !list->first().unread)
            m_inFlight.append(list->takeFirst());
        return list->isEmpty();
    };
    TavReplay unread;
    // The replay is split only once the front is empty, and waiting is taken only once the replay
    // is too, keeping the order front, replay, waiting.
    if (takeReady(&m_front)) {
        unread = split(most - m_inFlight.size(), &m_inFlight);
        if (m_replay.isEmpty())
            takeReady(&m_waiting);
    }
    return unread;
}

void TavWriteOrder::failed(const QList<int>& dropped, bool maybeWritten)
{
    QList<Entry> again;
    for (int i = 0; i < m_inFlight.size(); ++i) {
        // dropped holds places in m_inFlight, not ids.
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
    // Queued into the front, so a retried write merges with a newer one of its key already there.
    for (const Entry& entry : qAsConst(again))
        queue(entry, &m_front);
    for (const Entry& entry : front)
        queue(entry, &m_front);
    for (const Entry& entry : newer)
        queue(entry, &m_waiting);
}
