#pragma once

#include "TavRestartableThread.h"

#include <atomic>

class TavWriteQueue;

// Writes ahead: every write handed over is on the side record (TavSideRecord), flushed to the disk, before the
// writer (TavWriteThread) first tries it, so that a kill or a power cut at any moment after the hand-over loses
// none of it. What arrives together is flushed once. At a start it first reads the record back, and what the record
// held goes before everything handed over since. A write the record cannot take (a disk without any room) is tried
// all the same, in memory only; the record is asked again each second.
class TavWriteAhead : public TavRestartableThread
{
public:
    explicit TavWriteAhead(TavWriteQueue* queue);

    // The side record is read back before anything else is recorded.
    void loadFirst();
    // Ends once nothing is due for recording; records what is due first, bounded by the disk.
    void end();

    static constexpr int kRetryMs = 1000;

protected:
    void run() override;
    bool endAsked() const override { return m_end && !m_load; }
    void takeBackEnd() override { m_end = false; }

private:
    void recordDue(bool withRefused);

    TavWriteQueue* m_queue;
    std::atomic<bool> m_load { false };
    std::atomic<bool> m_end { false };
};
