#pragma once

#include "TavWriteKind.h"

// A student's answer of a running round, as it comes in (TavRoundWrites::result): over his earlier answer of the
// round, so that the file holds one per keypad. Written into a round of its own lesson while the round is open, at
// a time after the round's start.
namespace TavResultWrite {

extern const TavWriteKind kind;

} // namespace TavResultWrite
