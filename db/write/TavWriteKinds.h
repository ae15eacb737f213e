#pragma once

#include "TavWrite.h"

#include <QSqlDatabase>
#include <QString>

// The kinds of write in one switch each: their names in the side record, their words for the teacher, their
// checks and their writes. What each kind does is in its own file (TavWrite::Kind names them).
namespace TavWriteKinds {

// As the side record names it ("quiz").
QString name(TavWrite::Kind kind);
// The kind of a name read back; false when it names none.
bool kindNamed(const QString& name, TavWrite::Kind* kind);
// What a write of the kind is to the teacher ("课堂互动"), for the words of the program's end.
QString words(TavWrite::Kind kind);
// The write for the maintainer's log: its kind, lesson, round and the start of its data.
QString describe(const TavWrite& write);

// Whether the write's data fits its kind and the bounds of the screen that made it; problem says what does not.
bool check(const TavWrite& write, QString* problem = nullptr);
// Makes the write inside the transaction db holds. One that may be in the file already (maybeWritten) looks there
// first and writes only what is missing.
TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write);

} // namespace TavWriteKinds
