#pragma once

#include "ClassRecordRow.h"
#include "Singleton.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Sends the lesson records in the background: every period it takes the oldest stored lesson record,
// uploads what is pending of it, marks what the service accepted, and drops a closed lesson once nothing
// is left. A lesson whose end the writer puts into the file late, in the run or from what the last run left
// beside the file, goes at once, out of turn (sendNow()). Rows are marked
// or deleted only after the service confirmed; any failure leaves them for the next cycle. Uses its own
// network access and its own database connection, both made in the thread.
class AutoUploadThread : public QThread
{
    Q_OBJECT
public:
    static AutoUploadThread* getInstance() { return TavSingleton<AutoUploadThread>::instance(); }

    static constexpr int kPeriodMs = 120000;
    static constexpr int kReplyTimeoutMs = 10000;

    // Tests shorten the period and the reply time-out; set them before start().
    void setPeriodMs(int ms);
    void setReplyTimeoutMs(int ms) { m_replyTimeoutMs = ms; }
    int periodMs() const { return m_periodMs; }
    int replyTimeoutMs() const { return m_replyTimeoutMs; }
    // Ends the thread after the cycle under way, and waits for it; a lesson noted by sendNow() and not sent yet
    // stays stored for the periodic cycles of the next start.
    void stop();
    // From any thread: a lesson whose end is now in the file goes at once, whole and as ended, as the close sends
    // one, the period's cycle keeping its time; a thread not yet started sends it as it starts.
    void sendNow(int localRecordID);

    bool upload();

signals:
    // After every reply, success or not; the teacher state's online flag tells which.
    void netStatus();

protected:
    void run() override;

private slots:
    void replyFinished(QNetworkReply* reply);
    void handleTimeOut();

private:
    friend class TavSingleton<AutoUploadThread>;
    AutoUploadThread();

    // Sends what is pending of a lesson: the one noted to go now, or (-1) the oldest stored one.
    void sendLesson(int noted);
    bool sleepPeriod(QDeadlineTimer& cycle);
    QList<int> takeNoted();

    QNetworkAccessManager* manager = nullptr;
    QNetworkReply* reply = nullptr;
    QTimer* timer = nullptr;
    QString host;
    int port = 0;
    ClassRecordRow record;
    QString data;

    QEventLoop* m_loop = nullptr;
    std::atomic<int> m_periodMs { kPeriodMs };
    std::atomic<int> m_replyTimeoutMs { kReplyTimeoutMs };
    QMutex m_sleepMutex;
    QWaitCondition m_wake;
    bool m_stopRequested = false;
    QList<int> m_sendNow; // under m_sleepMutex
};
