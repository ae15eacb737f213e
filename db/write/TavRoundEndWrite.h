#pragma once

#include "TavWriteKind.h"

// A round's end with its results (TavRoundWrites::roundEnd): the results over those the round holds, then its end
// time, in one go. The end and its results go in together, so a round that has ended in the file holds them.
namespace TavRoundEndWrite {

extern const TavWriteKind kind;

} // namespace TavRoundEndWrite
