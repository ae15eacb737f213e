#include "TavProgramFolder.h"

#include <QCoreApplication>

#include <atomic>

namespace {
// Never freed: threads may read it until the process ends.
std::atomic<const QString*> s_path { nullptr };
} // namespace

void TavProgramFolder::fix(const QString& path)
{
    if (path.isEmpty() || s_path.load(std::memory_order_acquire))
        return;
    const QString* fixed = new QString(path);
    const QString* none = nullptr;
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
