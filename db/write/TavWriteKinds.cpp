/*
 * Looks up each kind of write's description in a table indexed by TavWrite::Kind, and answers
 * questions about all kinds by walking that table: by name, which kinds make up rounds, and the
 * longest side-record line. check and apply reach the kind's own check and apply through of().
 * describe and logMisfit build the log text for one write.
 */
#include "TavWriteKinds.h"

#include "TavLessonEndWrite.h"
#include "TavQuizWrite.h"
#include "TavResultWrite.h"
#include "TavRoundAnswerWrite.h"
#include "TavRoundEndWrite.h"
#include "TavRoundWholeWrite.h"
#include "TavSeatPlanWrite.h"
#include "TavSignInWrite.h"

#include <QJsonDocument>
#include <QtDebug>

namespace TavWriteKinds {

namespace {

// In the order of TavWrite::Kind.
const TavWriteKind* const kKinds[] = {
    &TavResultWrite::kind, &TavRoundEndWrite::kind, &TavRoundAnswerWrite::kind, &TavRoundWholeWrite::kind,
    &TavQuizWrite::kind,   &TavSignInWrite::kind,   &TavSeatPlanWrite::kind,    &TavLessonEndWrite::kind,
};

} // namespace

const TavWriteKind& of(TavWrite::Kind kind)
{
    // The table is indexed by the enum value itself, so its order must follow TavWrite::Kind; the
    // assert catches a table out of step in debug builds. The kind must lie within the table's
    // eight entries.
    const TavWriteKind* described = kKinds[kind];
    Q_ASSERT(described->kind == kind);
    return *described;
}

const TavWriteKind* named(const QString& name)
{
    // A linear search over the eight kinds; the name must match exactly, case included.
    for (const TavWriteKind* kind : kKinds) {
        if (name == QLatin1String(kind->name))
            return kind;
    }
    return nullptr;
}

QString name(TavWrite::Kind kind)
{
    return QLatin1String(of(kind).name);
}

QSet<TavWrite::Kind> ofRounds()
{
    QSet<TavWrite::Kind> kinds;
    // The set is built afresh at each call from the kinds whose ofRound is set.
    for (const TavWriteKind* kind : kKinds) {
        if (kind->ofRound)
            kinds.insert(kind->kind);
    }
    return kinds;
}

int longestLine()
{
    int longest = 0;
    // The maximum over every kind's maxLineBytes: kinds of 300 and 1200 bytes give 1200.
    for (const TavWriteKind* kind : kKinds)
        longest = qMax(longest, kind->maxLineBytes);
    return longest;
}

bool check(const TavWrite& write, QString* problem)
{
    const TavWriteKind& kind = of(write.kind);
    // Only a round's writes name a round: one saying otherwise would hold a round open, or end it without its
    // answers.
    if (write.round != -1 && !kind.carriesRound) {
        // problem may be null when the caller wants only the answer.
        if (problem)
            *problem = QStringLiteral("a round for a write of no round");
        return false;
    }
    // Data checked already skips the kind's own check, but the round test above still runs for it.
    return write.dataChecked || kind.check(write, problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    return of(write.kind).apply(db, write);
}

QString describe(const TavWrite& write)
{
    // A write read back from the record may not have its data read yet: its entry holds it.
    const QByteArray data = QJsonDocument(write.data).toJson(QJsonDocument::Compact);
    // The UUID is cut to 64 characters and the compact JSON to 2000 bytes, so one large write
    // cannot flood the log; a write of round 3 reads as its kind name, "of lesson", the id and
    // UUID, then " round 3", a colon and the data.
    return QStringLiteral("%1 of lesson %2 %3%4: %5")
        .arg(name(write.kind))
        .arg(write.localRecordID)
        .arg(write.lessonUUID.left(64),
             write.round != -1 ? QStringLiteral(" round ") + QString::number(write.round) : QString())
        .arg(QString::fromUtf8(data.left(2000)));
}

void logMisfit(const TavWrite& write, const QString& problem)
{
    // noquote keeps qWarning from quoting and escaping the assembled text; the problem is cut to
    // 200 characters.
    qWarning().noquote() << QStringLiteral("****a pending write does not fit the file (") + problem.left(200)
            + QStringLiteral("): ") + describe(write);
}

} // namespace TavWriteKinds
