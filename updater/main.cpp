/*
 * Starts the updater: makes the application, calls TavProgramFolder::fix and installs logging,
 * then hands over to ZUTAVUpdate::run.
 */
#include "LogHandler.h"
#include "TavProgramFolder.h"
#include "ZUTAVUpdate.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TavProgramFolder::fix(QCoreApplication::applicationDirPath());
    installLogHandler();
    // Plugins beside the executable, such as the SQLite driver, are found there.
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + "/plugins");
    return ZUTAVUpdate::run(argc, argv, QCoreApplication::applicationDirPath());
}
