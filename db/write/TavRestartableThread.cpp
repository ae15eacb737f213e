#include "TavRestartableThread.h"

#include <QMutexLocker>

void TavRestartableThread::startIfIdle(bool goOn)
{
    QMutexLocker locker(&m_mutex);
    if (goOn)
        takeBackEnd();
    if (m_running)
        return;
    m_running = true;
    locker.unlock();
    // A run past its last look ends at once: it is waited for, and the thread started anew.
    wait();
    start();
}

bool TavRestartableThread::endsNow()
{
    QMutexLocker locker(&m_mutex);
    if (!endAsked())
        return false;
    m_running = false;
    return true;
}
