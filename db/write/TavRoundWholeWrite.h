#pragma once

#include "TavAlikeRows.h"
#include "TavWriteKind.h"

// A round whose row could not be written at its start, kept whole to its end (TavRoundWrites::roundWhole): its row,
// ended, and its answers, in one go. Its token names it for its right answer while the writer's connection lives
// (rounds()). Read back, it is the round of the file alike in its start, end and students that no other write of
// this connection took.
namespace TavRoundWholeWrite {

extern const TavWriteKind kind;
// The rounds kept whole that this connection wrote or found, by token, and those alike in the file.
const TavAlikeRows& rounds();

} // namespace TavRoundWholeWrite
