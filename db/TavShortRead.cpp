#include "TavShortRead.h"

#include "TAVDatabase.h"
#include "TavStatement.h"

#include <QSqlQuery>

TavShortRead::TavShortRead(int busyMs)
    : m_db(TAVDatabase::getInstance()->getReadDbCon())
    , m_failuresBefore(TavStatement::failureCount())
{
    if (m_db.isValid())
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyMs));
}

TavShortRead::~TavShortRead()
{
    if (!m_db.isValid())
        return;
    QSqlQuery(m_db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(TAVDatabase::kPoolBusyMs));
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
