#include "AutoUploadThread.h"

#include "JsonHelper.h"
#include "TAVDatabase.h"
#include "TAVMemInfo.h"
#include "TAVNetCheck.h"
#include "TAVNetManager.h"
#include "TAV_ClassRecord.h"
#include "TavReplyLimit.h"
#include "TavStatement.h"
#include "TavWriteBehind.h"
#include "Upload.h"

#include <QDebug>
#include <QEventLoop>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

AutoUploadThread::AutoUploadThread()
{
    // From the writer's thread, the moment the end is in; the thread sends it as it starts when it is not running yet.
    connect(
        TavWriteBehind::getInstance(), &TavWriteBehind::written, this,
        [this](TavWrite::Kind kind, int localRecordID, int) {
            if (kind != TavWrite::LessonEnd)
                return;
            qDebug().noquote() << QStringLiteral("lesson record %1 has ended in the file, the upload thread sends it")
                                      .arg(localRecordID);
            sendNow(localRecordID);
        },
        Qt::DirectConnection);
}

void AutoUploadThread::setPeriodMs(int ms)
{
    m_periodMs = ms;
    QMutexLocker lock(&m_sleepMutex);
    m_wake.wakeAll();
}

void AutoUploadThread::stop()
{
    {
        QMutexLocker lock(&m_sleepMutex);
        m_stopRequested = true;
        m_wake.wakeAll();
    }
    wait();
    QMutexLocker lock(&m_sleepMutex);
    m_stopRequested = false;
    m_sendNow.clear();
}

void AutoUploadThread::sendNow(int localRecordID)
{
    QMutexLocker lock(&m_sleepMutex);
    if (!m_sendNow.contains(localRecordID))
        m_sendNow.append(localRecordID);
    m_wake.wakeAll();
}

// Waits until the period's cycle is due or a lesson is to go now; false when the thread is to end.
bool AutoUploadThread::sleepPeriod(QDeadlineTimer& cycle)
{
    QMutexLocker lock(&m_sleepMutex);
    while (!m_stopRequested && m_sendNow.isEmpty() && !cycle.hasExpired()) {
        m_wake.wait(&m_sleepMutex, cycle);
        // A new, shorter period counts from now.
        if (!cycle.hasExpired() && cycle.remainingTime() > m_periodMs.load())
            cycle.setRemainingTime(m_periodMs.load());
    }
    return !m_stopRequested;
}

QList<int> AutoUploadThread::takeNoted()
{
    QMutexLocker lock(&m_sleepMutex);
    QList<int> noted;
    noted.swap(m_sendNow);
    return noted;
}

void AutoUploadThread::run()
{
    manager = new QNetworkAccessManager;
    connect(manager, &QNetworkAccessManager::finished, this, &AutoUploadThread::replyFinished, Qt::DirectConnection);
    timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &AutoUploadThread::handleTimeOut, Qt::DirectConnection);
    host = TAVNetCheck::getInstance()->getHost();
    port = TAVNetCheck::getInstance()->getPort();

    QDeadlineTimer cycle(m_periodMs.load());
    while (sleepPeriod(cycle)) {
        for (int localRecordID : takeNoted())
            sendLesson(localRecordID);
        if (cycle.hasExpired()) {
            sendLesson(-1);
            cycle.setRemainingTime(m_periodMs.load());
        }
    }

    delete timer;
    timer = nullptr;
    delete manager;
    manager = nullptr;
    TAVDatabase::getInstance()->releaseThreadDbCon();
}

void AutoUploadThread::sendLesson(int noted)
{
    Upload* uploader = Upload::getInstance();
    QMutexLocker uploadLock(uploader->uploadMutex());
    TAVDatabase* database = TAVDatabase::getInstance();

    QSqlDatabase db = database->getThreadDbCon();
    if (!db.isValid()) {
        qWarning() << "****AutoUploadThread no database connection";
        return;
    }
    ClassRecordRow found;
    TAV_ClassRecord* records = TAV_ClassRecord::getInstance();
    // A noted lesson that a cycle sent meanwhile is gone; one found open is not the one that ended (a file made
    // anew): the cycles send it.
    if ((noted < 0 ? records->selectFirst(db, &found) : records->selectByRecord(db, noted, &found)) != 0
        || (noted >= 0 && found.endTime.isEmpty())) {
        database->closeThreadDbCon(db);
        return;
    }
    record = found;
    // A lesson with a write still on its way into the file (its end, one of its rounds) waits, neither sent nor
    // deleted: it would go without it, or go as open and then again as ended.
    if (TavWriteBehind::getInstance()->holdsLesson(db, record.localRecordID)) {
        qDebug() << "AutoUploadThread**** the class waits for a write still on its way into the file";
        database->closeThreadDbCon(db);
        return;
    }
    qDebug() << "AutoUploadThread****get upload data";
    bool read = true;
    data.clear(); // the last cycle's document, so that this one may use its memory
    // A lesson that ended late goes as the close sends one: as ended, also when nothing of it is new.
    data = uploader->getUploadData(db, record.localRecordID, noted >= 0, &read);
    database->closeThreadDbCon(db);
    if (!read)
        return;

    if (data.isEmpty() && record.endTime.isEmpty())
        return;
    if (data.isEmpty()) {
        qDebug() << "AutoUploadThread**** empty data, the class is end";
        qDebug() << "AutoUploadThread**** del this class record";
        db = database->getThreadDbCon();
        uploader->deleteLocalRecord(db);
        database->closeThreadDbCon(db);
        qDebug() << "del this class record finish";
        return;
    }

    qDebug() << "AutoUploadThread****upload data to server";
    if (!upload()) {
        qDebug() << "AutoUploadThread**** upload data to server error";
        return;
    }
    qDebug() << "AutoUploadThread**** update local data to finish status";
    db = database->getThreadDbCon();
    // All or nothing: the record marked sent with some of its rows not would go again as a second, smaller
    // copy of the lesson; left unmarked, the same lesson goes again whole.
    const quint64 failures = TavStatement::failureCount();
    uploader->updateFinishStatus(db);
    if (TavStatement::failureCount() != failures) {
        qWarning() << "****AutoUploadThread the service took the lesson, but it could not be marked sent";
        db.rollback();
        return;
    }
    database->closeThreadDbCon(db);
    qDebug() << "AutoUploadThread**** finish update local data to finish status";
    if (!record.endTime.isEmpty()) {
        qDebug() << "AutoUploadThread**** delete local record";
        db = database->getThreadDbCon();
        uploader->deleteLocalRecord(db);
        database->closeThreadDbCon(db);
        uploadLock.unlock();
        qDebug() << "AutoUploadThread**** finish delete local record";
    }
}

bool AutoUploadThread::upload()
{
    if (!manager)
        return false;
    const QString flag = record.endTime.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    qDebug().noquote() << "the flag_str is " + flag;
    const QByteArray body = Upload::requestBody(data, flag);
    const QUrl url(QStringLiteral("http://") + host + ":" + QString::number(port) + Upload::kPath);
    QNetworkRequest request = TavReplyLimit::plainRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());

    QEventLoop loop;
    m_loop = &loop;
    reply = manager->post(request, body);
    new TavReplyLimit(reply, TAVNetManager::kMaxReplyBytes);
    timer->start(m_replyTimeoutMs.load());
    const int result = loop.exec();
    m_loop = nullptr;
    timer->stop();
    reply->close();
    delete reply;
    reply = nullptr;
    return result == 1;
}

void AutoUploadThread::replyFinished(QNetworkReply* finished)
{
    qDebug() << "AutoUploadThread****replyFinished";
    if (finished != reply || !m_loop)
        return;
    timer->stop();
    const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    auto* limit = TavReplyLimit::of(finished);
    limit->takeAvailable();
    // A refused reply is aborted, and so is one given up at its time-out, which may keep the status 200 of its
    // headers: only the error tells that its body is not whole.
    if (status != 200 || (finished->error() != QNetworkReply::NoError && !limit->exceeded())) {
        qWarning().noquote() << "****AutoUploadThread neterror, the code is " + QString::number(status) + ", "
                + finished->errorString();
        TAVMemInfo::getInstance()->onlineFlag = false;
        emit netStatus();
        m_loop->exit(-1);
        return;
    }
    const QByteArray body = limit->body();
    if (limit->exceeded() || !JsonHelper::getInstance()->parseReply(body).success) {
        qWarning().noquote() << "****AutoUploadThread server error: "
                + (limit->exceeded() ? "reply refused, " + limit->refusal() : QString::fromUtf8(body));
        TAVMemInfo::getInstance()->onlineFlag = false;
        emit netStatus();
        m_loop->exit(-1);
        return;
    }
    TAVMemInfo::getInstance()->onlineFlag = true;
    emit netStatus();
    m_loop->exit(1);
}

void AutoUploadThread::handleTimeOut()
{
    qDebug() << "AutoUploadThread****handleTimeOut";
    timer->stop();
    if (reply)
        reply->abort();
}
