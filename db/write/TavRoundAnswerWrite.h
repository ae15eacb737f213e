#pragma once

#include "TavWriteKind.h"

// The teacher's right answer of an ended round (TavRoundWrites::roundAnswer, roundWholeAnswer): set on the round of
// its id, or on the round kept whole its token names; a newer one takes the place of one that waits.
namespace TavRoundAnswerWrite {

extern const TavWriteKind kind;

} // namespace TavRoundAnswerWrite
