#pragma once

#include <QMutex>
#include <QThread>

// A thread of the writer: it runs while there is work, ends when asked, and is started again when work comes. A start
// may meet the thread past its last look for work but not yet ended (a try the program's end stopped waiting for):
// a start of the writer lets that run go on instead of ending; a start while the writer ends leaves the ending as it
// is, so that a thread that had ended runs once more to its end. Either way no start is lost in between.
class TavRestartableThread : public QThread
{
public:
    // Starts the thread when it is not running, or, with goOn, lets a run asked to end go on.
    void startIfIdle(bool goOn);

protected:
    // In run(), once there is nothing more to do: true when the run is to end, which it then does; false when it goes
    // on (it is not asked to end, or was started again meanwhile).
    bool endsNow();
    // With m_mutex held: whether the run is asked to end, and that ask taken back.
    virtual bool endAsked() const = 0;
    virtual void takeBackEnd() = 0;

    mutable QMutex m_mutex;

private:
    bool m_running = false; // started, and not past its last look at endAsked()
};
