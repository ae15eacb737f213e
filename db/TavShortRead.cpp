/*
 * Borrows a read connection for the life of the object with a short busy wait, and tells by
 * cause() whether a read failed since. It compares the thread's failure count with the count at
 * construction, so any failure on this thread meanwhile counts.
 */
#include "TavShortRead.h"

#include "TAVDatabase.h"
#include "TavConnection.h"
#include "TavStatement.h"

TavShortRead::TavShortRead(int busyMs)
    : m_db(TAVDatabase::getInstance()->getReadDbCon())
    , m_failuresBefore(TavStatement::failureCount())
{
    if (m_db.isValid())
        TavConnection::setBusyTimeout(m_db, busyMs);
}

TavShortRead::~TavShortRead()
{
    if (!m_db.isValid())
        return;
    // The pool's wait is restored before the connection goes back, so the next borrower does not
    // inherit the short one.
    TavConnection::setBusyTimeout(m_db, TAVDatabase::kPoolBusyMs);
    TAVDatabase::getInstance()->rollbackDbCon(m_db);
}

TavWriteCause::Cause TavShortRead::cause() const
{
    if (!m_db.isValid())
        return TavWriteCause::Other;
    if (TavStatement::failureCount() == m_failuresBefore)
        return TavWriteCause::None;
    // A read failed: a code that maps to no cause still tells of a failure.
    const TavWriteCause::Cause cause = TavWriteCause::fromCode(TavStatement::lastFailureCode());
    return cause == TavWriteCause::None ? TavWriteCause::Other : cause;
}
