#pragma once

#include <functional>

// Work on the side record's lines that is the same for each and independent of the others (reading an entry,
// judging it), spread over a few of the machine's cores: a start replays thousands of entries within a second.
namespace TavSpread {

// Calls body(i) for every i below count, on the calling thread and up to three more, and returns when all are done.
// body must touch nothing but what belongs to its i.
void forEach(int count, const std::function<void(int i)>& body);

} // namespace TavSpread
