/*
 * Downloads a URL into a file from the interface thread, blocking in a nested event loop until the
 * reply finishes. downFile opens and truncates the file and hands it to downInto, which streams
 * the reply into it through a TavReplyLimit sink. waitForReply arms the stall, deadline and goOn
 * timers, any of which may abort the reply. succeeded then judges the finished reply. Why a
 * download was given up travels back as a string that stays empty while nothing gave it up.
 */
#include "HttpDownFile.h"

#include "TavReplyLimit.h"
#include "ZUInputWindowGuard.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

HttpDownFile::HttpDownFile()
    : manager(new QNetworkAccessManager(this))
{
}

bool HttpDownFile::downFile(const QString& localPath, const QString& url, qint64 maxBytes, int deadlineMs,
                            const std::function<bool()>& goOn)
{
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << "****cannot open the download file " + localPath;
        return false;
    }
    bool givenUp = false;
    const bool ok = downInto(file, url, maxBytes, deadlineMs, goOn, &givenUp);
    file.close();
    // A download that merely failed keeps what arrived; only a given-up one has its file deleted.
    if (givenUp)
        file.remove();
    return ok;
}

bool HttpDownFile::downInto(QFileDevice& file, const QString& url, qint64 maxBytes, int deadlineMs,
                            const std::function<bool()>& goOn, bool* givenUpOut)
{
    const QString localPath = file.fileName();
    QNetworkReply* reply = manager->get(TavReplyLimit::plainRequest(QUrl(url, QUrl::TolerantMode)));
    // Each piece the limit passes on goes straight into the file; the lambda returns false on a
    // short write, which sinkFailed() reports below.
    auto* limit = new TavReplyLimit(reply, maxBytes,
                                    [&file](const QByteArray& piece) { return file.write(piece) == piece.size(); });
    bool stalled = false;
    // Why the download was given up; empty while it runs.
    QString givenUp = waitForReply(reply, deadlineMs, goOn, &stalled);

    // Data still buffered in the reply when the loop ends has not reached the sink yet; draining
    // it here comes before the flush that decides whether writing succeeded.
    limit->takeAvailable();
    const bool written = !limit->sinkFailed() && file.flush();
    // Reasons take precedence in order: the wait's own reason, then a write failure, then the
    // limit's refusal, so only the first that applies is logged.
    if (givenUp.isEmpty() && !written)
        givenUp = "cannot write " + localPath + ": " + file.errorString();
    if (givenUp.isEmpty())
        givenUp = limit->refusal();
    if (!givenUp.isEmpty())
        qWarning().noquote() << "****download given up, " + givenUp + ": " + url;
    if (givenUpOut)
        *givenUpOut = !givenUp.isEmpty();
    // Passing the given-up flag keeps succeeded() from logging the same failure a second time.
    const bool ok = succeeded(reply, stalled, !givenUp.isEmpty(), url);
    delete limit; // its sink writes into this call's file
    reply->disconnect(this);
    reply->deleteLater();
    return ok;
}

QString HttpDownFile::waitForReply(QNetworkReply* reply, int deadlineMs, const std::function<bool()>& goOn,
                                   bool* stalled)
{
    QString givenUp;
    QEventLoop loop;
    QTimer stall, deadline, ask;
    stall.setSingleShot(true);
    deadline.setSingleShot(true);
    // Everything below is bound to this call's reply; the loop ends only on the reply's own finished(), after
    // which the reply sends nothing more.
    connect(reply, &QNetworkReply::readyRead, &loop, [&] { stall.start(m_stallTimeoutMs); });
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpDownFile::updateDataReadProgress);
    connect(reply, &QNetworkReply::finished, &loop, [&] { loop.exit(0); });
    // Silence of m_stallTimeoutMs between pieces aborts the reply; abort() makes it emit
    // finished(), so every give-up path ends the loop the same way.
    connect(&stall, &QTimer::timeout, &loop, [&] {
        *stalled = true;
        reply->abort();
    });
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        givenUp = QString("not done within %1 ms").arg(deadlineMs);
        reply->abort();
    });
    connect(&ask, &QTimer::timeout, &loop, [&] {
        // Asked only while nothing else has given up and the reply still runs, so an earlier
        // reason is never overwritten and goOn is not consulted once the outcome is settled.
        if (givenUp.isEmpty() && !reply->isFinished() && !goOn()) {
            givenUp = QStringLiteral("no longer wanted");
            reply->abort();
        }
    });
    stall.start(m_stallTimeoutMs);
    // A negative deadline means none; zero fires at the loop's first turn.
    if (deadlineMs >= 0)
        deadline.start(deadlineMs);
    if (goOn)
        ask.start(kAskMs);
    // A reply already finished has emitted finished(), so exec would wait for a signal that never
    // comes.
    if (!reply->isFinished()) {
        // The window that takes input meanwhile gets it as it comes, so that its own controls act at once.
        ZUInputWindowGuard input(m_inputWindow);
        loop.exec(input.loopFlags());
    }
    // Drops the lambdas that capture this frame's timers and locals before they go out of scope.
    reply->disconnect(&loop);
    return givenUp;
}

bool HttpDownFile::succeeded(QNetworkReply* reply, bool stalled, bool givenUp, const QString& url)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply with no HTTP status passes this check; with one, only 2xx passes, so a 404 whose
    // error page arrived whole still yields false.
    const bool httpOk = !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
    const bool ok = reply->error() == QNetworkReply::NoError && httpOk && !stalled && !givenUp;
    if (!ok && !givenUp) {
        qWarning().noquote() << QString("****download failed (%1, status %2): %3")
                                    .arg(stalled ? QStringLiteral("no data") : reply->errorString())
                                    .arg(status.toInt())
                                    .arg(url);
    }
    return ok;
}

void HttpDownFile::updateDataReadProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    Q_UNUSED(bytesRead)
    Q_UNUSED(totalBytes)
}
