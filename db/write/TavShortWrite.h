#pragma once

#include "TavWriteBehind.h"
#include "TavWriteCause.h"

#include <QSqlDatabase>

#include <optional>

// A write of the interface thread: a pooled connection that holds the file's write lock within a moment or not at
// all, so that the screen never waits for another program. The program's own writer gives way to it first, at its
// next statement, so that the program's own writes never make it fail; when even that takes longer than a moment
// (a slow disk finishing a commit), the cause says so and blames no other program. No failure opens a box: the
// caller tells the teacher, by cause().
//
//     TavShortWrite write;
//     if (write.db().isValid() && table->insert(write.db(), row) && write.commit())
//         ...
//     else
//         tell(write.cause());
class TavShortWrite
{
public:
    explicit TavShortWrite(int busyMs = kBusyMs);
    // Takes back what was not committed and gives the connection back.
    ~TavShortWrite();
    TavShortWrite(const TavShortWrite&) = delete;
    TavShortWrite& operator=(const TavShortWrite&) = delete;

    // Invalid unless the write lock is held.
    QSqlDatabase db() const { return m_locked ? m_db : QSqlDatabase(); }
    bool commit();
    // Why the write lock was not had, a statement failed or the commit was refused; None while nothing failed.
    TavWriteCause::Cause cause() const;

    // How long the lock of another program is waited for: a moment, the screen goes on.
    static constexpr int kBusyMs = 80;
    // How long the program's own writer may take to give the lock back: the end of one statement, or of a commit
    // already under way on a laptop's disk.
    static constexpr int kOwnWriterMs = 500;

private:
    QSqlDatabase m_db;
    // Taken once a connection is borrowed: a box of the borrow (no free connection) never holds the writer paused.
    std::optional<TavWriteBehind::Pause> m_pause;
    bool m_locked = false;
    TavWriteCause::Cause m_cause = TavWriteCause::None;
    quint64 m_failuresBefore = 0;
};
