#pragma once

#include "TavWrite.h"

#include <QSqlDatabase>
#include <QString>

// What a kind of write is, in one place: its name in the side record, what it belongs to, how long its entry there
// may be, its bounds and its write. Each kind's file holds its description beside its apply, its look and its
// bounds; TavWriteKinds finds them by the kind.
struct TavWriteKind
{
    TavWrite::Kind kind;
    // As the side record names it ("quiz").
    const char* name;
    // One of the writes of a free interaction's round: the teacher knows them as one.
    bool ofRound;
    // May name a round whose row is in the file (TavWrite::round); no other kind holds a round open.
    bool carriesRound;
    // Once written, the round it names has ended in the file and is held open no longer.
    bool endsRound;
    // The longest line of the side record a sound entry of the kind makes; a longer one is set aside unread.
    int maxLineBytes;
    // Whether the data fits the kind and the bounds of the screen that made it, field by field and the fields
    // together; problem says what does not.
    bool (*check)(const TavWrite& write, QString* problem);
    // Makes the write inside the transaction db holds. One that may be in the file already (maybeWritten) looks
    // there first, by what identifies it, and writes only what is missing. What the data must fit that only the
    // file knows (a round of its own lesson, times within the lesson) is checked here: Malformed when it does not.
    TavWriteOutcome (*apply)(QSqlDatabase db, const TavWrite& write);
};
