/*
 * Keeps the program's folder path and its opened folder in two atomic pointers that are set once
 * and then only read, so any thread may ask for them. fix() publishes a path, path() falls back to
 * the running application's folder, and folder() opens a TavOwnFolder on that path once a path is
 * known.
 */
#include "TavProgramFolder.h"

#include "TavOwnFolder.h"

#include <QCoreApplication>

#include <atomic>

namespace {
// Never freed: threads may read them until the process ends.
std::atomic<const QString*> s_path { nullptr };
std::atomic<const TavOwnFolder*> s_folder { nullptr };
} // namespace

void TavProgramFolder::fix(const QString& path)
{
    if (path.isEmpty() || s_path.load(std::memory_order_acquire))
        return;
    const QString* fixed = new QString(path);
    const QString* none = nullptr;
    // Two threads may race here; the loser frees its copy and the first path stays.
    if (!s_path.compare_exchange_strong(none, fixed, std::memory_order_acq_rel))
        delete fixed;
}

QString TavProgramFolder::path()
{
    if (!s_path.load(std::memory_order_acquire) && QCoreApplication::instance())
        fix(QCoreApplication::applicationDirPath());
    const QString* fixed = s_path.load(std::memory_order_acquire);
    return fixed ? *fixed : QString();
}

QString TavProgramFolder::filePath(const QString& relative)
{
    const QString folder = path();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + relative;
}

const TavOwnFolder& TavProgramFolder::folder()
{
    static const TavOwnFolder* const none = new TavOwnFolder();
    if (const TavOwnFolder* held = s_folder.load(std::memory_order_acquire))
        return *held;
    const QString fixed = path();
    if (fixed.isEmpty())
        return *none;
    const TavOwnFolder* opened = new TavOwnFolder(fixed);
    const TavOwnFolder* held = nullptr;
    if (s_folder.compare_exchange_strong(held, opened, std::memory_order_acq_rel))
        return *opened;
    delete opened;
    // The failed exchange loaded the winner's folder into held.
    return *held;
}
