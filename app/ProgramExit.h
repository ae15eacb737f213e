#pragma once

class TavSingleInstance;

// Every way out of the program once it holds its single-instance segment: the quit after the application's loop,
// the start that gives way to an update the teacher accepted, a file that cannot be used, and the damaged-file
// verdict, which may come inside any box's loop. Each ends, in this order, the waits for the file, the upload thread
// and the writer, and closes the file, before anything of the application is torn down: a try of the writer that
// does not end in time is cut off with the process, as a kill would cut it, and the side record keeps what it held
// for the next start.
namespace ProgramExit {

// The segment, released last on every way out.
void setInstance(TavSingleInstance* instance);
// Returns exitCode, for main to return. After the quit the writer has had its time (WritesAtQuit::finish()); on any
// other way out it ends after its try under way, trying nothing more.
int leave(int exitCode);
// leave(), from wherever the program stands: the process ends here.
[[noreturn]] void leaveNow(int exitCode);

} // namespace ProgramExit
