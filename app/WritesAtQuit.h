#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "TavWriteBehind.h"

class QCoreApplication;

// The program's end, for every write the program's writer still holds (the rounds of free interactions, the end of
// a lesson, a quiz, a sign-in, a seat plan): they get a bounded time to go in, the screen alive, and what still is
// not in the file is told to the teacher in plain words, with why, whether the next start writes it or it is lost,
// and named in the log.
namespace WritesAtQuit {

// Runs finish() when the application is about to quit.
void install(QCoreApplication* app);
// Waits for the writer, tells the teacher and the log what it left; false when something was not written.
bool finish();

// After the application's loop, before anything of it is torn down: when a try of the writer is still under way
// (finish() stopped waiting for it on a slow disk or a held file), the process ends here at once, as a kill would
// end it, after beforeEnd. The teardown would take the database driver and the event loop from under the try;
// the next start writes what of it the side record holds and the file does not. A write the record could not take
// is lost with the try: finish() has told the teacher so.
void endNowIfWriterRuns(int exitCode, const std::function<void()>& beforeEnd = {});

struct Words
{
    QString title;
    QString text; // empty when nothing is left
};
// What the teacher is told of what was left: what, why, and whether the next start writes it. cause is the
// writer's last (a TavWriteCause::Cause); None, as nothing refused what is left, says the disk had not finished
// with it.
Words wordsFor(const QList<TavWriteBehind::Unwritten>& left, int cause);

} // namespace WritesAtQuit
