#pragma once

#include "TavWrite.h"
#include "TavWriteKind.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

// The kinds of write by their descriptions (TavWriteKind), which each kind's own file holds.
namespace TavWriteKinds {

const TavWriteKind& of(TavWrite::Kind kind);
// The kind the side record names so; nullptr when it names none.
const TavWriteKind* named(const QString& name);
// As the side record names it ("quiz").
QString name(TavWrite::Kind kind);
// The kinds that make up a free interaction's round.
QSet<TavWrite::Kind> ofRounds();
// The longest line of the side record a sound entry of any kind makes (TavWriteKind::maxLineBytes); a settling line
// is far shorter.
int longestLine();
// The write for the maintainer's log: its kind, lesson, round and the start of its data.
QString describe(const TavWrite& write);
// Logs what of a write does not fit what the file holds (its round, its lesson), before it is set aside.
void logMisfit(const TavWrite& write, const QString& problem);

// Whether the write fits its kind (a round only where the kind carries one) and the bounds of the screen that made
// it; problem says what does not.
bool check(const TavWrite& write, QString* problem = nullptr);
// The kind's write, inside the transaction db holds (TavWriteKind::apply).
TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write);

} // namespace TavWriteKinds
