#include "ProgramExit.h"

#include "AutoUploadThread.h"
#include "Singleton.h"
#include "TAVDatabase.h"
#include "TavSingleInstance.h"
#include "TavWriteBehind.h"
#include "WritesAtQuit.h"

#include <cstdlib>

namespace ProgramExit {

namespace {

TavSingleInstance* g_instance = nullptr;

void release()
{
    if (g_instance)
        g_instance->release();
}

} // namespace

void setInstance(TavSingleInstance* instance)
{
    g_instance = instance;
}

int leave(int exitCode)
{
    TAVDatabase* database = TAVDatabase::getInstance();
    // A wait for the file or its read-through ends first: the upload thread may be waiting for the verdict. The
    // upload thread then ends after the cycle under way, so no transaction is cut off at exit.
    database->fileCheck()->reset();
    AutoUploadThread::getInstance()->stop();
    if (TavWriteBehind* writer = TavSingleton<TavWriteBehind>::existing())
        writer->end();
    WritesAtQuit::endNowIfWriterRuns(exitCode, release);
    database->closeLocalDb();
    release();
    return exitCode;
}

void leaveNow(int exitCode)
{
    std::exit(leave(exitCode));
}

} // namespace ProgramExit
