/*
 * Decides when the screen is told that writes of chosen kinds failed to reach the database file,
 * listening to the writer's failed and written signals. Each failure is grouped under a key by
 * lesson, by kind and lesson, or by round. m_told remembers which keys were told and whether their
 * writes were recorded then. A written signal forgets the key, so the next failure of that group
 * is told anew.
 */
#include "TavWriteNotice.h"

#include "TAVDatabase.h"
#include "TavWriteBehind.h"
#include "TavWriteCause.h"

TavWriteNotice::TavWriteNotice(const QSet<TavWrite::Kind>& kinds, Grouping grouping, const Tell& tell, QObject* parent)
    : QObject(parent)
    , m_kinds(kinds)
    , m_grouping(grouping)
    , m_tell(tell)
{
    // The writer tells from its own thread.
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    // Queued, so the slots run in the thread this object lives in and m_told is touched there
    // alone.
    connect(writer, &TavWriteBehind::failed, this, &TavWriteNotice::onFailed, Qt::QueuedConnection);
    connect(writer, &TavWriteBehind::written, this, &TavWriteNotice::onWritten, Qt::QueuedConnection);
}

QString TavWriteNotice::keyOf(TavWrite::Kind kind, int localRecordID, int round) const
{
    switch (m_grouping) {
    case PerLesson:
        return QStringLiteral("lesson %1").arg(localRecordID);
    case PerKindAndLesson:
        return QStringLiteral("%1 of lesson %2").arg(int(kind)).arg(localRecordID);
    case PerRound:
        break;
    }
    // PerRound falls through to here: round 5 gives "round 5", a write of no round in lesson 12
    // gives "lesson 12".
    return round != -1 ? QStringLiteral("round %1").arg(round) : QStringLiteral("lesson %1").arg(localRecordID);
}

void TavWriteNotice::onFailed(TavWrite::Kind kind, int localRecordID, int round, int cause)
{
    if (!m_kinds.contains(kind))
        return;
    // Lessons and rounds are told apart within one file: a file opened anew gives their ids again.
    if (m_opening != TAVDatabase::getInstance()->openings()) {
        // A new opening reuses ids, so keys told for the old file are forgotten.
        m_told.clear();
        m_opening = TAVDatabase::getInstance()->openings();
    }
    const bool recorded = TavWriteBehind::getInstance()->recordedAll();
    if (cause == TavWriteCause::Refused) {
        m_tell(kind, localRecordID, cause, recorded);
        return;
    }
    const QString key = keyOf(kind, localRecordID, round);
    const auto told = m_told.constFind(key);
    // Silent when told while unrecorded, or when recorded now; told again only when last told
    // recorded and no longer so, e.g. told with true, later failing with false.
    if (told != m_told.constEnd() && (!*told || recorded))
        return;
    // A false tell stores no key, so the next failure says it again.
    if (m_tell(kind, localRecordID, cause, recorded))
        m_told.insert(key, recorded);
}

void TavWriteNotice::onWritten(TavWrite::Kind kind, int localRecordID, int round)
{
    if (m_kinds.contains(kind))
        m_told.remove(keyOf(kind, localRecordID, round));
}
