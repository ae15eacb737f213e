#include "LogHandler.h"

#include "TavOwnFolder.h"
#include "TavProgramFolder.h"

#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both live until the process ends: messages can still arrive from static destructors.
QBasicMutex s_logMutex;
std::atomic<QString*> s_logPath { nullptr };

// The log's folder and the log itself, open while they stand under the log's name; guarded by s_logMutex and never
// closed but for another path, since messages can still arrive from static destructors.
TavOwnFolder* s_folder = nullptr;
int s_fd = -1;
// The log's name in its folder, worked out as it is opened; kept with the folder.
const QString* s_name = nullptr;

// A message raised while the handler writes (a warning about a vanished application object, what stood at the
// log's name) comes back into the handler on the same thread; taking the mutex again would hang the program.
thread_local bool t_insideHandler = false;
// While the log is opened, such messages wait to go into it.
thread_local QStringList* t_heldBack = nullptr;

QString levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug:");
    case QtWarningMsg:
        return QStringLiteral("Warning:");
    case QtCriticalMsg:
        return QStringLiteral("Critical:");
    case QtFatalMsg:
        return QStringLiteral("Fatal:");
    default:
        return QString();
    }
}

void closeLog()
{
    if (s_fd >= 0)
        ::close(s_fd);
    s_fd = -1;
    delete s_folder;
    s_folder = nullptr;
    delete s_name;
    s_name = nullptr;
}

// Opens the log as the program's own file: never through a link, only a plain file, in a real folder (never made
// here). A link at its name is removed as itself, a folder set aside, and a fresh log begun.
void openLog(const QString& path)
{
    closeLog();
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    s_folder = new TavOwnFolder(TavOwnFolder(folder.absolutePath()), folder.fileName());
    s_name = new QString(file.fileName());
    s_fd = s_folder->openOrCreateFile(*s_name, O_WRONLY | O_APPEND);
}

void writeLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + "\r\n";
    TavOwnFolder::writeAll(s_fd, bytes.constData(), bytes.size());
}

} // namespace

QString formatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message, const QDateTime& time)
{
    const QString place = QStringLiteral("File:(%1) Line:(%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
    const QString stamp = QStringLiteral("(%1)").arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")));
    return QStringLiteral("%1 %2 %3 %4").arg(levelText(type), place, message, stamp);
}

void installLogHandler(const QString& path)
{
    QString* fixed = new QString(path.isEmpty() ? TavProgramFolder::filePath("ErrorLog/TAVLog.txt") : path);
    {
        QMutexLocker locker(&s_logMutex);
        // An earlier path is kept alive: another thread may still be reading it.
        s_logPath.store(fixed, std::memory_order_release);
        closeLog();
    }
    qInstallMessageHandler(messageHandler);
}

QString logFilePath()
{
    const QString* path = s_logPath.load(std::memory_order_acquire);
    return path ? *path : QString();
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_insideHandler) {
        if (t_heldBack)
            t_heldBack->append(formatLogLine(type, context, message, QDateTime::currentDateTime()));
        else
            fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    t_insideHandler = true;
    const QString line = formatLogLine(type, context, message, QDateTime::currentDateTime());
    {
        QMutexLocker locker(&s_logMutex);
        const QString* path = s_logPath.load(std::memory_order_acquire);
        if (path && !path->isEmpty()) {
            QStringList heldBack;
            // Looked at for each line: whether nobody removed, renamed or replaced the log since, and how large it
            // grew, the updater appending to it too.
            struct stat info;
            bool stated = s_fd >= 0 && ::fstat(s_fd, &info) == 0;
            if (!stated || !s_folder->holds(*s_name, info)) {
                t_heldBack = &heldBack;
                openLog(*path);
                t_heldBack = nullptr;
                stated = s_fd >= 0 && ::fstat(s_fd, &info) == 0;
            }
            if (s_fd >= 0) {
                // Only the program's own log is emptied: the descriptor is of nothing else.
                if (stated && info.st_size > kTavLogMaxBytes && ::ftruncate(s_fd, 0) != 0)
                    heldBack.append(QStringLiteral("****the log cannot be emptied"));
                for (const QString& said : qAsConst(heldBack))
                    writeLine(said);
                writeLine(line);
            }
        }
    }
    t_insideHandler = false;
}
