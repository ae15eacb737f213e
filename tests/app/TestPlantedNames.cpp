/*
 * Checks that files or links planted at names the program or its updater writes in the program
 * folder change nothing outside it. Each row plants a plain file or a link to the outside folder.
 * This happens before the work, once at an install step through Planter, or over and over from a
 * thread during an update. The work then runs: clearing the paper folder, logging, setting
 * database rights, storing quiz pictures, updating or installing a package. Afterwards the outside
 * folder must match its snapshot, the missing link target must not exist, and updates and installs
 * must still have placed their files. A local web service answers the package and picture
 * downloads.
 */
#include "DbTestSupport.h"
#include "DialogAnswerer.h"
#include "Lib7z.h"
#include "LogHandler.h"
#include "PackageMaker.h"
#include "PaperPictureStore.h"
#include "TAVDatabase.h"
#include "TavWebService.h"
#include "ZUSysCheck.h"
#include "ZUTAVUpdate.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QMessageBox>
#include <QtTest>

#include <archive_entry.h>

#include <atomic>
#include <memory>
#include <unistd.h>

namespace {

// Served by the local web service and also the path in the updater's download URL.
const QString kPackagePath = QStringLiteral("/packages/TAV-update.7z");

// Every file and folder below root with its rights and content.
QMap<QString, QString> snapshot(const QString& root)
{
    // The hex permissions are added to each entry so a changed right shows too: owner read and
    // write alone adds "6000".
    QMap<QString, QString> items = PackageMaker::snapshot(root);
    for (auto it = items.begin(); it != items.end(); ++it)
        it.value() += QString::number(QFileInfo(root + '/' + it.key()).permissions(), 16);
    return items;
}

// Plants a link at the first name of the folder that matches, once, when the install reaches the step asked for.
class Planter : public Lib7z::ExtractCallback
{
public:
    Planter(const QString& folder, const QString& pattern, const QString& target, const QString& step)
        : m_folder(folder)
        , m_pattern(pattern)
        , m_target(target)
        , m_step(step)
    {
    }
    void unpacked(qint64, qint64) override { plant("while unpacking"); }
    void fileInstalled(const QString&) override { plant("while placing"); }

private:
    void plant(const QString& step)
    {
        // The pattern may hold a wildcard such as ".lib7z-staging-*", so the folder is listed on
        // each call.
        const QStringList names = QDir(m_folder).entryList({ m_pattern }, QDir::AllEntries | QDir::Hidden);
        // Acts only at the asked step and once a matching name exists; earlier calls leave
        // everything as is.
        if (step != m_step || names.isEmpty())
            return;
        const QString name = m_folder + '/' + names.first();
        // The real entry is moved aside rather than deleted, and the link takes its name.
        QVERIFY(QFile::rename(name, name + ".moved") && QFile::link(m_target, name));
        // With the step cleared, every later call returns at once.
        m_step.clear();
    }
    QString m_folder, m_pattern, m_target, m_step;
};

} // namespace

// A user of the PC plants a link at a name the program or the updater writes in its folder, which everyone may
// write: nothing outside the folder changes, and the teacher's work goes on.
class TestPlantedNames : public QObject
{
    Q_OBJECT

    TavWebService m_web;
    QTemporaryDir m_shared;
    QScopedPointer<QTemporaryDir> m_outside;
    // The test's own folder serves as program folder; init empties it before each row.
    QString m_program = QCoreApplication::applicationDirPath();

    QString outside(const QString& name) const { return m_outside->filePath(name); }

    void plant(const QString& name, const QString& target)
    {
        // Parent folders such as ErrorLog are made first.
        QVERIFY(QDir().mkpath(QFileInfo(m_program + '/' + name).path()));
        // An empty target plants a plain file holding "planted"; otherwise a link to the named
        // outside entry.
        if (target.isEmpty())
            QVERIFY(PackageMaker::writeFile(m_program + '/' + name, "planted"));
        else
            QVERIFY(QFile::link(outside(target), m_program + '/' + name));
    }

    bool update(const QString& name, const QString& target, bool again)
    {
        std::atomic<bool> done { false };
        // Without again the thread ends at once; with it, the name is replaced by the link in a
        // tight loop of unlink and symlink until the update has ended.
        std::unique_ptr<QThread> planter(QThread::create([&] {
            const QByteArray at = QFile::encodeName(m_program + '/' + name), to = QFile::encodeName(outside(target));
            while (again && !done) {
                ::unlink(at.constData());
                (void)::symlink(to.constData(), at.constData());
            }
        }));
        planter->start();
        QString box;
        // The updater's message box is answered with its first button, and its text, which decides
        // the result, is kept.
        DialogAnswerer::answerNextModal([&box](QWidget* widget) {
            if (auto* message = qobject_cast<QMessageBox*>(widget)) {
                box = message->text();
                message->buttons().first()->click();
            }
        });
        ZUTAVUpdate updater(m_program);
        QByteArray url = "http://download.dovane-tav.test" + kPackagePath.toLatin1(), version = "4.3.0",
                   program = "TAVUpdate";
        char* argv[] = { program.data(), url.data(), version.data(), nullptr };
        QTimer stuck; // an updater that never ends fails the row instead of hanging it
        stuck.callOnTimeout([] { QCoreApplication::exit(-1); });
        // After 30 seconds exec returns -1, and the row fails.
        stuck.start(30000);
        updater.start(3, argv);
        const bool ended = QApplication::exec() == 0;
        done = true;
        // The planting thread must be stopped before the name is removed, or it would plant the
        // link again.
        planter->wait();
        QFile::remove(m_program + '/' + name);
        qInfo("the updater said: %s", qPrintable(box));
        // Repeated planting passes when the updater ended and showed any message; otherwise the
        // message must begin with "Update done".
        return ended && (again ? !box.isEmpty() : box.startsWith("Update done"));
    }

private slots:
    void initTestCase()
    {
        // Closing the updater's message box must not end the event loop; only an exit does.
        QApplication::setQuitOnLastWindowClosed(false);
        // 0x7777 gives owner, user, group and others every right, making a folder anyone may
        // write.
        QVERIFY(QFile::setPermissions(m_program, QFileDevice::Permissions(0x7777)));
        QVERIFY(m_web.start());
        m_web.useAsApplicationProxy();
        // The package brings new notes.txt and readme.txt over the old ones init writes.
        QVERIFY(PackageMaker::writeRaw7z(
            m_shared.filePath("package.7z"),
            { { "notes.txt", AE_IFREG, "new notes" }, { "readme.txt", AE_IFREG, "new readme" } }));
        m_web.setStaticFile(kPackagePath, PackageMaker::readFile(m_shared.filePath("package.7z")));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QBuffer png;
        QVERIFY(png.open(QIODevice::WriteOnly) && picture.save(&png, "PNG"));
        // The same green PNG answers for the question picture and the explanation picture.
        for (const char* part : { "Text", "Resolve" })
            m_web.setStaticFile(QString("/paper/Q1%1.png").arg(part), png.data(), "image/png");
    }

    void init()
    {
        // The program folder holds the test alone, and outside it lie a teacher's own files.
        for (const QFileInfo& entry :
             QDir(m_program).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            // A linked folder is removed as a file below, so nothing outside is emptied through
            // it.
            if (entry.isDir() && !entry.isSymLink())
                QVERIFY(QDir(entry.filePath()).removeRecursively());
            else if (entry.filePath() != QCoreApplication::applicationFilePath() && entry.fileName() != "Resources")
                QVERIFY(QFile::remove(entry.filePath()));
        }
        // A fresh outside folder for each row, so no row sees another's changes.
        m_outside.reset(new QTemporaryDir);
        QVERIFY(PackageMaker::writeFile(outside("documents/sub/lesson.docx"), "my lesson")
                && PackageMaker::writeFile(outside("documents/notes.txt"), "my notes")
                && PackageMaker::writeFile(outside("private.txt"), "my own")
                && QFile::setPermissions(outside("private.txt"), QFile::ReadOwner | QFile::WriteOwner));
        QFile big(outside("big.log"));
        // One byte over the log limit.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kTavLogMaxBytes + 1));
        big.close();
        // The old contents let rows check that an update or install replaced them.
        QVERIFY(PackageMaker::writeFile(m_program + "/notes.txt", "old notes")
                && PackageMaker::writeFile(m_program + "/readme.txt", "old readme"));
    }

    void nothingOutsideChanges_data()
    {
        QTest::addColumn<QString>("name"); // planted below the program folder
        QTest::addColumn<QString>("target"); // below the outside folder; empty for a plain file
        // "before" plants ahead of the work, "again" plants over and over during an update, and
        // any other value names the install step at which Planter swaps the name.
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("work");
        QTest::newRow("PaperData, link to a folder") << "PaperData"
                                                     << "documents"
                                                     << "before"
                                                     << "login";
        QTest::newRow("PaperData, a file") << "PaperData"
                                           << ""
                                           << "before"
                                           << "login";
        // created.txt never exists, so this link points at nothing; every row finally checks that
        // it was not created.
        QTest::newRow("log, link to nothing") << "ErrorLog/TAVLog.txt"
                                              << "created.txt"
                                              << "before"
                                              << "log";
        QTest::newRow("log, link to a file") << "ErrorLog/TAVLog.txt"
                                             << "private.txt"
                                             << "before"
                                             << "log";
        QTest::newRow("log, link to a file over 10 MiB") << "ErrorLog/TAVLog.txt"
                                                         << "big.log"
                                                         << "before"
                                                         << "log";
        QTest::newRow("database, link to a private file") << "TAVSqlite.db"
                                                          << "private.txt"
                                                          << "before"
                                                          << "rights";
        QTest::newRow("question picture, staged") << "PaperData/Q1Text.png.part"
                                                  << "private.txt"
                                                  << "before"
                                                  << "quiz";
        QTest::newRow("explanation picture, staged") << "PaperData/Q1Resolve.png.part"
                                                     << "created.txt"
                                                     << "before"
                                                     << "quiz";
        QTest::newRow("update package") << "TAVUpdate4.3.0.7z"
                                        << "private.txt"
                                        << "before"
                                        << "update";
        QTest::newRow("update package, planted again and again") << "TAVUpdate4.3.0.7z"
                                                                 << "private.txt"
                                                                 << "again"
                                                                 << "update";
        QTest::newRow("install journal, written") << ".lib7z-journal.new"
                                                  << "private.txt"
                                                  << "before"
                                                  << "install";
        QTest::newRow("install journal, swapped") << ".lib7z-journal"
                                                  << "private.txt"
                                                  << "while placing"
                                                  << "install";
        QTest::newRow("staging folder, swapped") << ".lib7z-staging-*"
                                                 << "documents"
                                                 << "while unpacking"
                                                 << "install";
        QTest::newRow("backup folder, swapped") << ".lib7z-backup-*"
                                                << "documents"
                                                << "while placing"
                                                << "install";
    }

    void nothingOutsideChanges()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(QString, when);
        QFETCH(QString, work);
        if (when == "before")
            plant(name, target);
        // Taken after planting, so only the work's own changes count.
        const QMap<QString, QString> before = snapshot(m_outside->path());

        if (work == "login") {
            ZUSysCheck::getInstance()->clearPaperData();
            QVERIFY(QFileInfo(m_program + "/PaperData").isDir() && !QFileInfo(m_program + "/PaperData").isSymLink());
            // Must end as a real, empty folder, neither the link nor the file planted.
            QCOMPARE(QDir(m_program + "/PaperData").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        } else if (work == "log") {
            // The default handler is set for a moment so installLogHandler starts from it; the
            // test's handler is put back afterwards.
            const QtMessageHandler previous = qInstallMessageHandler(nullptr);
            installLogHandler();
            qWarning("a line of the program's");
            qInstallMessageHandler(previous);
            // The line must land in a real log file, not go through the link.
            QVERIFY(!QFileInfo(m_program + '/' + name).isSymLink());
            QVERIFY(PackageMaker::readFile(m_program + '/' + name).contains("a line of the program's"));
        } else if (work == "rights") {
            TAVDatabase::getInstance()->setAuthority();
            // The database is still used through the link; the snapshot below shows the private
            // file keeps its rights.
            QVERIFY(QFileInfo(m_program + '/' + name).isSymLink()); // still used through the link
        } else if (work == "quiz") {
            PaperPictureStore store;
            for (const char* part : { "Text", "Resolve" })
                QVERIFY(store.download(QString("http://pictures.test/paper/Q1%1.png").arg(part),
                                       QString("Q1%1.png").arg(part), 30000));
            // The pictures are staged and then committed; the planted .part names must not be
            // written through.
            QVERIFY(store.commit());
            for (const char* part : { "Text", "Resolve" }) {
                const QString picture = QString("%1/PaperData/Q1%2.png").arg(m_program, part);
                // Each final picture must be a real file that loads.
                QVERIFY(!QFileInfo(picture).isSymLink() && !PaperPictureStore::picture(picture).isNull());
            }
        } else if (work == "update") {
            QVERIFY(update(name, target, when == "again"));
        } else {
            QFile package(m_shared.filePath("package.7z"));
            QVERIFY(package.open(QIODevice::ReadOnly));
            // Planter gets the program folder, the name pattern, the outside target and the step.
            Planter planter(m_program, name, outside(target), when);
            QString error;
            QVERIFY2(Lib7z::extractArchive(&package, m_program, &planter, &error), qPrintable(error));
        }
        // Except with planting again and again, an update or install must still have placed the
        // new notes.
        if ((work == "update" && when != "again") || work == "install")
            QCOMPARE(PackageMaker::readFile(m_program + "/notes.txt"), QByteArray("new notes"));
        QCOMPARE(snapshot(m_outside->path()), before);
        // The missing target of the dangling links must not have been created by any work.
        QVERIFY(!QFileInfo::exists(outside("created.txt")));
    }
};

TAV_DB_TEST_MAIN(TestPlantedNames)

#include "TestPlantedNames.moc"
