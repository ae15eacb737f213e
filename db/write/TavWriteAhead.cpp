/*
 * Runs the recording loop. Each pass first reads the side record back when loadFirst() asked for
 * it, then moves the due queue entries onto the record in one add. It notes each entry as
 * recorded, with its sequence number, or as refused. It then sleeps on the queue until new entries
 * come or the next retry second. Refused entries are offered again only on that second or once the
 * end is asked.
 */
#include "TavWriteAhead.h"

#include "TavSideRecord.h"
#include "TavWriteQueue.h"

#include <QDeadlineTimer>
#include <QtDebug>

TavWriteAhead::TavWriteAhead(TavWriteQueue* queue)
    : m_queue(queue)
{
}

void TavWriteAhead::loadFirst()
{
    m_load = true;
    m_queue->startLoading();
}

void TavWriteAhead::end()
{
    m_end = true;
    m_queue->wake();
}

void TavWriteAhead::run()
{
    quint64 seen = 0;
    QDeadlineTimer nextRetry(kRetryMs);
    for (;;) {
        if (m_load.exchange(false))
            m_queue->putFirst(TavSideRecord::getInstance()->load());
        const bool retry = nextRetry.hasExpired();
        if (retry)
            nextRetry.setRemainingTime(kRetryMs);
        recordDue(retry || m_end);
        // Refused entries were offered once more just above, since m_end makes recordDue take
        // them. The loop leaves only when nothing is due and endsNow() agrees.
        if (m_end && m_queue->takeDue(false).isEmpty() && endsNow())
            return;
        m_queue->waitForRecording(&seen, nextRetry);
    }
}

void TavWriteAhead::recordDue(bool withRefused)
{
    TavSideRecord* record = TavSideRecord::getInstance();
    // Shortened or removed under the program: what it held is recorded again.
    if (!record->isWhole())
        m_queue->recordAgain();
    const QList<TavWriteQueue::Entry> due = m_queue->takeDue(withRefused);
    if (due.isEmpty())
        return;
    QList<TavWrite> writes;
    for (const TavWriteQueue::Entry& entry : due)
        writes.append(entry.write);
    QList<quint64> seqs;
    // One add for the whole batch means one flush; seqs comes back in the order of writes, which
    // is the order of due, so entry i takes seqs[i].
    if (record->add(writes, &seqs)) {
        for (int i = 0; i < due.size(); ++i)
            m_queue->noteRecorded(due.at(i), { seqs.at(i) });
        return;
    }
    // The warning is logged only when some entry had not been refused before, so a disk that stays
    // full is not logged every retry second.
    bool refusedBefore = true;
    for (const TavWriteQueue::Entry& entry : due) {
        refusedBefore = refusedBefore && entry.recording == TavWriteQueue::Recording::Refused;
        m_queue->noteRefused(entry);
    }
    if (!refusedBefore)
        qWarning() << "****pending writes:" << due.size()
                   << "writes are kept in memory only, the side record cannot take them";
}
