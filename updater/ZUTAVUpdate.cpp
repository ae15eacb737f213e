/*
 * Carries one update from the first check to the end, in a dialog. run() finishes or takes back a
 * cut-off update, loads translations, takes the single-instance segment and enters the event loop.
 * With fewer than three arguments (manual mode) start() asks the version service, compares its
 * answer with the version in the local database and downloads only when the server's is newer.
 * With an address and a version on the command line (update mode) it downloads at once. The
 * package streams through a TavReplyLimit into a file made new in the program folder,
 * TAVPackageInstaller unpacks it on its own thread, and every ending goes through quitLater(),
 * restarting the main program in update mode.
 */
#include "ZUTAVUpdate.h"
#include "ui_ZUTAVUpdate.h"

#include "CodeTool.h"
#include "Lib7z.h"
#include "TAVPackageInstaller.h"
#include "TavOwnFolder.h"
#include "TavProxySetting.h"
#include "TavReplyLimit.h"
#include "TavSingleInstance.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <unistd.h>

const char* const ZUTAVUpdate::kVersionServer = "http://version.dovane.cn";
const char* const ZUTAVUpdate::kSignKey = "7e3a90c41bd8f25a06c9e1b47d2f8a53";

namespace {

// With a 10000 ms wait this paces at most 40 further tries.
const int kInstanceRetryMs = 250;
const int kInstanceWaitMs = 10000;
// The version becomes part of the package file name, so its length is bounded.
const int kMaxVersionLength = 64;

// The main program starts the updater and only then ends: in update mode its segment may still be there
// for a moment, so the check is repeated for a while before giving up.
bool takeInstance(TavSingleInstance& instance, bool updateMode)
{
    if (instance.acquire())
        return true;
    // Outside update mode a held segment means another copy runs: no waiting.
    if (!updateMode)
        return false;
    const QDeadlineTimer deadline(kInstanceWaitMs);
    while (!deadline.hasExpired()) {
        // A local event loop, not a sleep, so that events are handled while waiting.
        QEventLoop pause;
        QTimer::singleShot(kInstanceRetryMs, &pause, &QEventLoop::quit);
        pause.exec();
        if (instance.acquire())
            return true;
    }
    return false;
}

} // namespace

// m_programFolder is built from m_programDir, which the header declares before it, so the path is
// set by then.
ZUTAVUpdate::ZUTAVUpdate(const QString& programDir)
    : QDialog(nullptr)
    , ui(new Ui::ZUTAVUpdateDialog)
    , m_programDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
    , m_programFolder(m_programDir)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowMinimizeButtonHint);
    m_manager = new QNetworkAccessManager(this);
    m_versionTimer = new QTimer(this);
    m_versionTimer->setSingleShot(true);
    // Only aborts: the aborted reply still reaches RequestNewestVersion through the manager's
    // finished signal, there as an unanswered one.
    connect(m_versionTimer, &QTimer::timeout, this, [this] {
        if (m_versionReply) {
            qWarning() << "****version request timed out, abort reply";
            m_versionReply->abort();
        }
    });
    Lib7z::init();
    // The installer is a child of the dialog, so QObject deletes it after the destructor body, and
    // its own destructor waits for an install under way.
    m_installer = new TAVPackageInstaller(this);
    connect(m_installer, &TAVPackageInstaller::progress, this,
            [this](qint64 bytes, qint64 totalBytes) { showProgress(tr("Unpacking "), bytes, totalBytes); });
    // Emitted in this object's thread, so __installFinished may touch the dialog.
    connect(m_installer, &TAVPackageInstaller::finished, this, &ZUTAVUpdate::__installFinished);
}

ZUTAVUpdate::~ZUTAVUpdate()
{
    // Deleting a null pointer does nothing, so replies already handed to deleteLater() and cleared
    // are not deleted twice.
    delete m_reply;
    delete m_versionReply;
    delete m_archive;
    delete m_manager;
    delete ui;
}

int ZUTAVUpdate::run(int argc, char** argv, const QString& programDir)
{
    const QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    // An update a kill or a power loss cut off is finished or taken back before anything reads the folder.
    const TAVPackageInstaller::Recovery earlier = TAVPackageInstaller::recoverUnfinished(dir);
    QTranslator qtTranslator;
    QTranslator updateTranslator;
    // Translations only for a Chinese system; otherwise the source texts stay.
    if (QLocale::system().language() == QLocale::Chinese) {
        if (loadQtTranslation(qtTranslator, dir))
            QCoreApplication::installTranslator(&qtTranslator);
        if (updateTranslator.load(QDir::fromNativeSeparators(dir + "/language/zh_CN/ZUTAVUpdate_zh_CN.qm")))
            QCoreApplication::installTranslator(&updateTranslator);
    }
    // Before any network request is made, so both requests go through the configured proxy.
    TavProxySetting::apply();

    qDebug() << "verify system semaphore";
    TavSingleInstance instance;
    // Three or more arguments mean the main program started the updater with an address and a
    // version.
    if (!takeInstance(instance, argc >= 3)) {
        showMessage(QMessageBox::Warning, QObject::tr("Warning"),
                    QObject::tr("Application has been started.Please exit current application and try again."), false);
        return 0;
    }
    // Lives on run()'s stack until the event loop ends.
    ZUTAVUpdate updater(dir);
    updater.setSingleInstance(&instance);
    updater.setEarlierUpdate(earlier);
    updater.start(argc, argv);
    return QApplication::exec();
}

bool ZUTAVUpdate::loadQtTranslation(QTranslator& translator, const QString& programDir)
{
    // Qt's catalogue pulls in the files of its modules from beside it: a copy without them does not load.
    return translator.load(QDir::fromNativeSeparators(programDir + "/language/zh_CN/qt_zh_CN.qm"))
        || translator.load(QStringLiteral("qt_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

void ZUTAVUpdate::start(int argc, char** argv)
{
    // Checked before any request, so no download starts over a folder in doubt; m_manualMode is
    // set first because refuseUpdate() restarts the main program only in update mode.
    if (m_earlier != TAVPackageInstaller::Recovery::InOrder) {
        m_manualMode = argc < 3;
        refuseUpdate();
        return;
    }
    if (argc < 3) {
        qDebug() << "enter ZUTAVUpdate start: manual mode";
        connect(m_manager, &QNetworkAccessManager::finished, this, &ZUTAVUpdate::RequestNewestVersion);
        // The key text is part of the query that is signed, and the signature is the MD5 hex of
        // that whole query, appended as sign.
        const QString query
            = "name=dovane_pctavclient&platform=PC&version=" + localVersion() + "&" + QLatin1String(kSignKey);
        const QUrl url(QLatin1String(kVersionServer) + "/bizserver/version/get?" + query + "&sign=" + sign(query));
        m_versionReply = m_manager->get(TavReplyLimit::plainRequest(url));
        // No sink: the limit keeps the body for RequestNewestVersion and refuses one beyond 64
        // KiB. The dialog stays hidden until requestPackage() shows it.
        new TavReplyLimit(m_versionReply, kMaxVersionReplyBytes);
        m_versionTimer->start(m_versionTimeout);
        m_manualMode = true;
        return;
    }
    qDebug() << "enter ZUTAVUpdate start: update mode";
    m_manualMode = false;
    // argv[2] is the version and argv[1] the package address.
    fetchPackage(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
}

void ZUTAVUpdate::fetchPackage(const QString& version, const QString& url)
{
    // Checked before the text reaches a file name.
    if (!isSafeVersion(version)) {
        qWarning() << "****refused the version text" << version;
        failDownload();
        return;
    }
    m_version = version;
    m_archivePath = m_programDir + "/TAVUpdate" + m_version + ".7z";
    DownloadFile();
    // DownloadFile() leaves m_archive null on any failure.
    if (!m_archive) {
        failDownload(tr("The update package cannot be saved in the program folder. Please ask the administrator to "
                        "check the program folder; the log names the file concerned."));
        return;
    }
    requestPackage(url);
}

QString ZUTAVUpdate::sign(const QString& text)
{
    return CodeTool::md5Hex(text);
}

void ZUTAVUpdate::parseVersion(const QString& text, QMap<QString, QString>& values, bool& forceUpdate)
{
    // On text that is not a JSON object the map stays empty and forceUpdate keeps the caller's
    // value; missing fields give empty strings.
    values.clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject result = document.object().value("result").toObject();
    values.insert("version", result.value("version").toString());
    values.insert("url", result.value("url").toString());
    forceUpdate = result.value("forceupdate").toBool(false);
}

void ZUTAVUpdate::compareVersion(const QString& local, const QString& server, bool& upToDate)
{
    // A local version under five characters, e.g. empty when there is no database, counts as
    // outdated.
    if (local.size() < 5) {
        upToDate = false;
        return;
    }
    // No version from the server means nothing to install.
    if (server.isEmpty()) {
        upToDate = true;
        return;
    }
    const QStringList localParts = local.split('.', Qt::SkipEmptyParts);
    if (localParts.size() < 3)
        return;
    const QStringList serverParts = server.split('.', Qt::SkipEmptyParts);
    if (serverParts.size() < 3) {
        upToDate = false;
        return;
    }
    // Only the first three parts count, and text that is no number counts 0. "1.2.3" gives 100000
    // + 200 + 3 = 100203 and "1.10.0" gives 101000, so 1.2.3 is not up to date against 1.10.0.
    const auto value = [](const QStringList& parts) {
        return parts.at(0).toLongLong() * 100000 + parts.at(1).toLongLong() * 100 + parts.at(2).toLongLong();
    };
    upToDate = value(localParts) >= value(serverParts);
}

bool ZUTAVUpdate::isSafeVersion(const QString& version)
{
    // "1.2.3-beta" passes; "../x" and "1..2" fail on "..", "1/2" on the slash.
    if (version.isEmpty() || version.size() > kMaxVersionLength || version.contains(QLatin1String("..")))
        return false;
    for (const QChar c : version) {
        const ushort u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '_' || u == '-';
        if (!allowed)
            return false;
    }
    return true;
}

void ZUTAVUpdate::setVersionTimeout(int milliseconds)
{
    m_versionTimeout = milliseconds;
}

void ZUTAVUpdate::setSingleInstance(TavSingleInstance* instance)
{
    m_instance = instance;
}

void ZUTAVUpdate::RequestNewestVersion(QNetworkReply* version_reply)
{
    // The package request goes through the same manager, so its finished signal must not land
    // here.
    disconnect(m_manager, &QNetworkAccessManager::finished, this, &ZUTAVUpdate::RequestNewestVersion);
    m_versionTimer->stop();
    // Cleared so that the destructor does not delete a reply already handed to deleteLater().
    if (version_reply == m_versionReply)
        m_versionReply = nullptr;
    auto* limit = TavReplyLimit::of(version_reply);
    QString body;
    if (limit) {
        // Pulls in what arrived after the last read before the body is judged.
        limit->takeAvailable();
        if (limit->exceeded())
            qWarning().noquote() << "****the version reply is refused, " + limit->refusal();
        // A reply given up at its time-out keeps its headers' status: a cut body is no answer.
        else if (version_reply->error() == QNetworkReply::NoError)
            body = QString::fromUtf8(limit->body());
    }
    // Deferred, so errorString() below is still read from a live object.
    version_reply->deleteLater();
    // Empty on a refused size, a network error, a time-out abort or a reply without a limit.
    if (body.isEmpty()) {
        qWarning() << "****no answer from the version service:" << version_reply->errorString();
        showMessage(QMessageBox::Warning, tr("Warning"),
                    tr("Internet connection lost,Please check internet connection!"), false);
        quitLater();
        return;
    }
    QMap<QString, QString> values;
    bool forceUpdate = false;
    parseVersion(body, values, forceUpdate);
    const QString server = values.value("version");
    const QString local = localVersion();
    qDebug() << "the local version is:" << local << "the server version is:" << server;
    bool upToDate = false;
    // upToDate starts false: any case compareVersion leaves unset means an update.
    compareVersion(local, server, upToDate);
    if (upToDate) {
        showMessage(QMessageBox::Warning, tr("Information"),
                    tr("The TAV application is the latest version,do not need to update."), true);
        quitLater();
        return;
    }
    // The server's version goes through isSafeVersion() in fetchPackage.
    fetchPackage(server, values.value("url"));
}

void ZUTAVUpdate::DownloadFile()
{
    // A file object left from an earlier attempt is dropped first.
    delete m_archive;
    m_archive = nullptr;
    // Made new in the program folder, which every user may write: what stands at the name is removed as itself,
    // never written through.
    const int fd = m_programFolder.createFile(QFileInfo(m_archivePath).fileName(), O_WRONLY);
    if (fd < 0) {
        const QString error = qt_error_string(errno); // before the log's own calls
        qWarning() << "****cannot make the package file" << m_archivePath << error;
        return;
    }
    m_archive = new QFile;
    // AutoCloseHandle hands the descriptor to the QFile, which closes it on close(); after a
    // failed open it is closed by hand.
    if (!m_archive->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        qWarning() << "****cannot make the package file" << m_archivePath << m_archive->errorString();
        ::close(fd);
        delete m_archive;
        m_archive = nullptr;
    }
}

void ZUTAVUpdate::removePackage() const
{
    // Nothing to remove before a version was accepted.
    if (!m_archivePath.isEmpty())
        m_programFolder.remove(QFileInfo(m_archivePath).fileName());
}

void ZUTAVUpdate::HttpFinished()
{
    // m_reply is cleared below, so a second finished signal does nothing.
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    auto* limit = TavReplyLimit::of(reply);
    // The last bytes go through the sink before the file is flushed and closed.
    limit->takeAvailable();
    bool written = !limit->sinkFailed();
    if (m_archive) {
        // Flushed even when the sink already failed; written ends false on either failure.
        written = m_archive->flush() && written;
        m_archive->close();
    }
    if (!limit->refusal().isEmpty())
        qWarning().noquote() << "****the package download is given up, " + limit->refusal();
    // Failed on a network error or abort, on a refusal by the limit, or on a write that fell
    // short; the partial file is removed.
    const bool failed = reply->error() != QNetworkReply::NoError || !limit->refusal().isEmpty() || !written;
    if (failed)
        removePackage();
    reply->deleteLater();
    m_reply = nullptr;
    delete m_archive;
    m_archive = nullptr;
    if (failed) {
        qWarning() << "****package download failed:" << reply->errorString();
        failDownload();
        return;
    }

    // Set before start(): the installer records this version in the step that makes the install
    // whole.
    m_installer->setVersion(m_version);
    m_installer->start(m_archivePath, m_programDir);
}

void ZUTAVUpdate::__installFinished(bool installed, const QString& error)
{
    if (!installed) {
        // Nothing of the installation was replaced: the teacher gets the old program back.
        qWarning() << "****package extraction failed:" << m_archivePath << error;
        failDownload();
        return;
    }
    // The version was recorded and the package removed in the step that made the install whole.
    hide();
    // In manual mode the teacher starts the program again.
    if (m_manualMode) {
        showMessage(QMessageBox::Information, tr("Information"), tr("Update done."), false);
    } else {
        showMessage(QMessageBox::Information, tr("Information"), tr("Update done, application will be restarted."),
                    true);
        restartProgram();
    }
    quitLater();
}

void ZUTAVUpdate::HttpReadyRead()
{
    // Each piece goes to the package file as it arrives, so the whole package is never held in
    // memory and the limit is checked piece by piece.
    if (auto* limit = TavReplyLimit::of(m_reply))
        limit->takeAvailable();
}

void ZUTAVUpdate::UpdateDataReadProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    showProgress(tr("Downloading "), bytesRead, totalBytes);
}

void ZUTAVUpdate::reject()
{
    cancelDownload();
}

void ZUTAVUpdate::closeEvent(QCloseEvent* event)
{
    event->ignore();
    cancelDownload();
}

void ZUTAVUpdate::showProgress(const QString& prefix, qint64 done, qint64 total)
{
    // The label shows kilobytes whatever unit the bar uses.
    ui->ProgressLabel->setText(prefix + QString("%1KB / %2KB").arg(done / 1024).arg(total / 1024));
    if (total <= 0) {
        // Unknown length: a busy bar.
        ui->DownloadProgressBar->setRange(0, 0);
        return;
    }
    // The bar counts in int: beyond that it counts kilobytes.
    const qint64 unit = total > INT_MAX ? 1024 : 1;
    ui->DownloadProgressBar->setRange(0, int(total / unit));
    ui->DownloadProgressBar->setValue(int(qBound<qint64>(0, done, total) / unit));
}

bool ZUTAVUpdate::openDatabase() const
{
    // Opening a missing file through the driver would create an empty one, which the main program would
    // then take for its database.
    const QString path = QDir::toNativeSeparators(m_programDir + "/TAVSqlite.db");
    if (!QFileInfo(path).isFile())
        return false;
    // Reuses the default connection when one exists, else makes it; closed before the name is set
    // so that the path takes effect.
    QSqlDatabase db = QSqlDatabase::contains()
        ? QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
        : QSqlDatabase::addDatabase("QSQLITE");
    db.close();
    db.setDatabaseName(path);
    db.setUserName("admin");
    db.setPassword("qx7dorn#");
    if (!db.open()) {
        qWarning() << "****database error: " << db.lastError().text();
        return false;
    }
    return true;
}

QString ZUTAVUpdate::localVersion() const
{
    if (!openDatabase())
        return QString();
    QString version;
    {
        const QString sql = QStringLiteral("SELECT version FROM TAV_AppInfo");
        QSqlQuery query(QSqlDatabase::database());
        if (query.exec(sql)) {
            // With several rows the last one wins; empty when the query fails or finds none.
            while (query.next())
                version = query.value(0).toString();
        } else {
            qWarning() << "****database error: " << query.lastError().text();
            qWarning() << "****the sql is: " << sql;
        }
    }
    // Closed after each read, so the updater does not keep the database open while waiting on the
    // network or the installer.
    QSqlDatabase::database().close();
    return version;
}

void ZUTAVUpdate::requestPackage(const QString& url)
{
    qDebug() << "download the package" << url;
    // Only a package from a web server: a file: address would install whatever lies on this PC.
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty()) {
        qWarning() << "****refused the package address" << url;
        failDownload();
        return;
    }
    m_reply = m_manager->get(TavReplyLimit::plainRequest(address));
    // The package goes into its file as it comes, never past the size a package may unpack to.
    new TavReplyLimit(m_reply, m_packageLimit, [this](const QByteArray& piece) {
        if (!m_archive || !m_archive->isOpen() || m_archive->write(piece) != piece.size()) {
            qWarning() << "****cannot write the package file" << m_archivePath
                       << (m_archive ? m_archive->errorString() : QString());
            return false;
        }
        return true;
    });
    connect(m_reply, &QNetworkReply::finished, this, &ZUTAVUpdate::HttpFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &ZUTAVUpdate::HttpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &ZUTAVUpdate::UpdateDataReadProgress);
    // The dialog appears only once the download starts.
    show();
}

void ZUTAVUpdate::cancelDownload()
{
    // With no package request in flight, e.g. while the version is asked or the package unpacks,
    // Escape and the close button do nothing.
    if (!m_reply)
        return;
    qDebug() << "the download was cancelled";
    // abort() emits finished, so HttpFinished removes the partial file and reports the failure.
    m_reply->abort(); // ends in HttpFinished as a failed download
}

void ZUTAVUpdate::failDownload(const QString& text)
{
    // Hidden before the message box so that only the message shows.
    hide();
    delete m_archive;
    m_archive = nullptr;
    // Any partial package is removed by its name through the folder held.
    removePackage();
    showMessage(QMessageBox::Warning, tr("Information"),
                text.isEmpty() ? tr("Download failed, please try again.") : text, false);
    // Started by the main program, which ended for the update: it must come back, and offers the update again
    // at its next version check.
    if (!m_manualMode)
        restartProgram();
    quitLater();
}

void ZUTAVUpdate::refuseUpdate()
{
    // An install over a folder that is not in order would lose what could still put it right.
    qWarning() << "****no update is installed while the last one is not in order";
    QString text;
    // The database and disk cases name what the teacher can change; every other state falls to the
    // administrator text.
    switch (m_earlier) {
    case TAVPackageInstaller::Recovery::DatabaseInUse:
        text = tr("The last update could not be finished: the database file is in use by another program. Please "
                  "close that program and try again.");
        break;
    case TAVPackageInstaller::Recovery::DiskFull:
        text = tr("The last update could not be finished: the disk is full. Please free some space on the disk and "
                  "try again.");
        break;
    default:
        text = tr("The last update could be neither finished nor undone, so no update can be installed. Please ask "
                  "the administrator to check the program folder; the log names the files concerned.");
        break;
    }
    showMessage(QMessageBox::Warning, tr("Warning"), text, false);
    if (!m_manualMode)
        restartProgram();
    quitLater();
}

void ZUTAVUpdate::restartProgram() const
{
    // Detached, so that the program survives the end of the updater and the pipes it would inherit.
    const QString program = QDir::toNativeSeparators(m_programDir + "/TAV");
    // Released first, or the started program would find the segment held and refuse to start.
    if (m_instance)
        m_instance->release();
    // The program folder is the working folder of the started program.
    if (!QProcess::startDetached(program, QStringList(), m_programDir))
        qWarning() << "****cannot start the program" << program;
}

void ZUTAVUpdate::showMessage(int icon, const QString& title, const QString& text, bool yesButton)
{
    // The icon comes as an int so that callers need not name the enum; exec() blocks until the box
    // is closed.
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text);
    QPushButton* button = box.addButton(yesButton ? QMessageBox::Yes : QMessageBox::Ok);
    // Button text through tr(), so the Chinese catalogue applies.
    button->setText(yesButton ? QObject::tr("Yes") : QObject::tr("Ok"));
    box.exec();
}

void ZUTAVUpdate::quitLater()
{
    // Queued, so that it also ends an event loop that has not started yet.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}
