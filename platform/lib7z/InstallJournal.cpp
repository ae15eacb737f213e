#include "InstallJournal.h"

#include "ArchiveEntryName.h"
#include "InstallPathRule.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kHeader[] = "lib7z-install 1";
const char kEnd[] = "end";
const char kCommitted[] = "committed";
const char kRolledBack[] = "rolled-back";
const char kStagingPrefix[] = ".lib7z-staging-";
const char kBackupPrefix[] = ".lib7z-backup-";

// The kind of what stands at path below root, reached through real folders only and a link not followed:
// S_IFREG, S_IFDIR, S_IFLNK..., or 0 when nothing does.
mode_t kindBelow(const TavOwnFolder& root, const QString& path)
{
    const QFileInfo file(path);
    const TavOwnFolder folder(root, file.path());
    struct stat info;
    return folder.isValid()
            && ::fstatat(folder.descriptor(), QFile::encodeName(file.fileName()).constData(), &info,
                         AT_SYMLINK_NOFOLLOW)
                == 0
        ? (info.st_mode & S_IFMT)
        : 0;
}

// Removes what stands at name in the target as itself: a folder with everything below it, a link as a link.
bool removeTree(const TavOwnFolder& target, const QString& name, QString* error)
{
    if (name.isEmpty() || target.remove(name))
        return true;
    *error = systemError(QStringLiteral("Cannot remove \"%1\"").arg(target.filePath(name)));
    return false;
}

// The names in the folder held (a rename, a removal) reach the disk.
bool syncFolder(const TavOwnFolder& folder, QString* error)
{
    if (::fsync(folder.descriptor()) == 0)
        return true;
    *error = systemError(QStringLiteral("Cannot sync \"%1\"").arg(folder.path()));
    return false;
}

// One call flushes every staged file and every rename on the target's disk, where a file-by-file sync of a
// few thousand files would cost seconds.
bool syncDisk(const TavOwnFolder& target, QString* error)
{
    if (::syncfs(target.descriptor()) == 0)
        return true;
    *error = systemError(QStringLiteral("Cannot sync the disk of \"%1\"").arg(target.path()));
    return false;
}

QByteArray encoded(const char* key, const QString& value)
{
    return QByteArray(key) + ' ' + QUrl::toPercentEncoding(value) + '\n';
}

bool isOwnFolderName(const QString& name, const char* prefix)
{
    return name.startsWith(QLatin1String(prefix)) && name.size() > int(qstrlen(prefix))
        && !name.contains(QLatin1Char('/'));
}

bool isRelativePath(const QString& path)
{
    return !path.isEmpty() && ArchiveEntryName::relativePath(path) == path;
}

} // namespace

InstallJournal::InstallJournal(const QString& target)
    : m_target(target)
    , m_targetFolder(target)
{
}

InstallJournal::~InstallJournal()
{
    if (m_journalFd >= 0)
        ::close(m_journalFd);
}

QString InstallJournal::fileName()
{
    return QStringLiteral(".lib7z-journal");
}

bool InstallJournal::leftoversIn(const QString& target)
{
    const QStringList names = QDir(target).entryList({ InstallPathRule::ownPrefix() + QLatin1Char('*') },
                                                     QDir::AllEntries | QDir::Hidden | QDir::System);
    // Beside a journal set aside, the staging and backup folders are the administrator's.
    const QString setAside = fileName() + QLatin1String(TavOwnFolder::kSetAsideInfix);
    const bool kept
        = std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.startsWith(setAside); });
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return kept ? name == fileName() || name == fileName() + QStringLiteral(".new") : true;
    });
}

QString InstallJournal::journalPath() const
{
    return m_target + QLatin1Char('/') + fileName();
}

QString InstallJournal::destination(int index) const
{
    return m_target + QLatin1Char('/') + m_files.at(index);
}

QString InstallJournal::staged(int index) const
{
    return m_target + QLatin1Char('/') + m_staging + QLatin1Char('/') + m_files.at(index);
}

QString InstallJournal::backup(int index) const
{
    return m_target + QLatin1Char('/') + m_backup + QLatin1Char('/') + QString::number(index);
}

bool InstallJournal::load(QString* error)
{
    m_phase = None;
    m_staging.clear();
    m_backup.clear();
    m_note.clear();
    m_folders.clear();
    m_files.clear();
    TavOwnFolder::Found found;
    const int fd = m_targetFolder.openFile(fileName(), O_RDONLY, &found);
    if (found == TavOwnFolder::Found::Nothing)
        return true;
    // A link would take the recovery's reads and writes elsewhere.
    if (found != TavOwnFolder::Found::Own && found != TavOwnFolder::Found::Refused) {
        *error = QStringLiteral("The install journal \"%1\" is no plain file").arg(journalPath());
        return false;
    }
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = systemError(QStringLiteral("Cannot read \"%1\"").arg(journalPath()));
        return false;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast(); // a line cut off by a power loss counts as never written
    const auto refuse = [&] {
        *error = QStringLiteral("The install journal \"%1\" is damaged").arg(journalPath());
        return false;
    };
    if (lines.isEmpty() || lines.first() != kHeader)
        return refuse();
    bool ended = false;
    Phase phase = Installing;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (ended) {
            if (line == kCommitted)
                phase = Committed;
            else if (line == kRolledBack)
                phase = RolledBack;
            else
                return refuse();
            continue;
        }
        if (line == kEnd) {
            ended = true;
            continue;
        }
        const int space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(space + 1)));
        if (space < 0)
            return refuse();
        if (key == "staging" && isOwnFolderName(value, kStagingPrefix))
            m_staging = value;
        else if (key == "backup" && isOwnFolderName(value, kBackupPrefix))
            m_backup = value;
        else if (key == "note")
            m_note = value;
        else if (key == "folder" && isRelativePath(value))
            m_folders.append(value);
        else if (key == "file" && isRelativePath(value))
            m_files.append(value);
        else
            return refuse();
    }
    if (!ended || m_staging.isEmpty() || m_backup.isEmpty())
        return refuse();
    m_phase = phase;
    m_stagingFolder = TavOwnFolder(m_targetFolder, m_staging);
    m_backupFolder = TavOwnFolder(m_targetFolder, m_backup);
    return true;
}

bool InstallJournal::checkOwnFolders(QString* error) const
{
    for (const QString& folder : { m_staging, m_backup }) {
        const QString path = m_target + QLatin1Char('/') + folder;
        const mode_t kind = kindBelow(m_targetFolder, folder);
        // Both stand until the install is settled; then finish() may have removed one before a kill.
        if (kind == 0 && m_phase != Installing)
            continue;
        if (kind != S_IFDIR) {
            *error = QStringLiteral("\"%1\" is no folder of the install's own").arg(path);
            return false;
        }
    }
    if (m_phase != Installing)
        return true;
    const QString stagingRoot = m_target + QLatin1Char('/') + m_staging;
    QSet<QString> realFolders { stagingRoot };
    for (int i = 0; i < m_files.size(); ++i) {
        QString refused = InstallPathRule::refusal(stagingRoot, m_files.at(i), false, &realFolders);
        // The roll-back puts a placed file back into its staging folder, which stands until the install is settled.
        const QString folder = QFileInfo(staged(i)).path();
        if (refused.isEmpty() && !realFolders.contains(folder))
            refused = QStringLiteral("The staging folder of \"%1\" is missing").arg(m_files.at(i));
        const mode_t backupKind = kindBelow(m_backupFolder, QString::number(i));
        if (refused.isEmpty() && backupKind != 0 && backupKind != S_IFREG)
            refused = QStringLiteral("\"%1\" is no plain file").arg(backup(i));
        if (!refused.isEmpty()) {
            *error = refused;
            return false;
        }
    }
    return true;
}

bool InstallJournal::setAside(QString* keptAs, QString* error)
{
    // Renamed relative to the folder held, never over another name.
    if (!m_targetFolder.setAside(fileName(), keptAs)) {
        *error = systemError(QStringLiteral("Cannot set aside \"%1\"").arg(journalPath()));
        return false;
    }
    m_phase = None;
    return syncFolder(m_targetFolder, error);
}

bool InstallJournal::begin(const TavOwnFolder& stagingFolder, const TavOwnFolder& backupFolder,
                           const QStringList& folders, const QStringList& files, const QString& note, QString* error)
{
    m_staging = QDir(m_target).relativeFilePath(stagingFolder.path());
    m_backup = QDir(m_target).relativeFilePath(backupFolder.path());
    m_stagingFolder = TavOwnFolder(stagingFolder, QString());
    m_backupFolder = TavOwnFolder(backupFolder, QString());
    m_folders = folders;
    m_files = files;
    m_note = note;
    QByteArray text = QByteArray(kHeader) + '\n' + encoded("staging", m_staging) + encoded("backup", m_backup)
        + encoded("note", m_note);
    for (const QString& folder : m_folders)
        text += encoded("folder", folder);
    for (const QString& path : m_files)
        text += encoded("file", path);
    text += QByteArray(kEnd) + '\n';

    // Staged data first, then the journal under its name whole or not at all, made new under a name of its own.
    if (!syncDisk(m_targetFolder, error))
        return false;
    const QString written = fileName() + QStringLiteral(".new");
    const int fd = m_targetFolder.createFile(written, O_RDWR);
    const bool placed = fd >= 0 && TavOwnFolder::writeAll(fd, text.constData(), text.size()) && ::fsync(fd) == 0
        && m_targetFolder.place(fd, written, fileName());
    if (!placed) {
        *error = systemError(QStringLiteral("Cannot write the install journal \"%1\"").arg(journalPath()));
        m_targetFolder.remove(written);
    }
    if (fd >= 0)
        ::close(fd);
    if (!placed)
        return false;
    m_journalFd = m_targetFolder.openFile(fileName(), O_WRONLY | O_APPEND);
    m_phase = Installing;
    return syncFolder(m_targetFolder, error);
}

bool InstallJournal::makeFolder(const QString& relativeFolder, QString* error)
{
    if (TavOwnFolder(m_targetFolder, relativeFolder, TavOwnFolder::Make::Missing, 0755).isValid())
        return true;
    *error = systemError(QStringLiteral("Cannot create the folder \"%1\"").arg(m_target + '/' + relativeFolder));
    return false;
}

bool InstallJournal::moveFile(const TavOwnFolder& fromRoot, const QString& from, const TavOwnFolder& toRoot,
                              const QString& to, QString* error) const
{
    const QFileInfo source(from);
    const QFileInfo target(to);
    if (TavOwnFolder(fromRoot, source.path())
            .move(source.fileName(), TavOwnFolder(toRoot, target.path()), target.fileName()))
        return true;
    *error
        = systemError(QStringLiteral("Cannot move \"%1\" to \"%2\"").arg(fromRoot.filePath(from), toRoot.filePath(to)));
    return false;
}

bool InstallJournal::placeFile(int index, QString* error)
{
    const QString& file = m_files.at(index);
    if (!makeFolder(QFileInfo(file).path(), error))
        return false;
    const mode_t kind = kindBelow(m_targetFolder, file);
    if (kind != 0) {
        // Checked before, but the folder is not ours alone: only a file is moved aside.
        if (kind != S_IFREG) {
            *error = QStringLiteral("\"%1\" is in the way").arg(destination(index));
            return false;
        }
        if (!moveFile(m_targetFolder, file, m_backupFolder, QString::number(index), error))
            return false;
    }
    return moveFile(m_stagingFolder, file, m_targetFolder, file, error);
}

bool InstallJournal::appendPhase(const char* line, QString* error)
{
    const QByteArray text = QByteArray(line) + '\n';
    // The journal this object wrote, wherever its name went since; else the one at the name, never a link.
    const int fd = m_journalFd >= 0 ? m_journalFd : m_targetFolder.openFile(fileName(), O_WRONLY | O_APPEND);
    const bool written = fd >= 0 && TavOwnFolder::writeAll(fd, text.constData(), text.size()) && ::fsync(fd) == 0;
    if (!written)
        *error = systemError(QStringLiteral("Cannot write the install journal \"%1\"").arg(journalPath()));
    if (fd >= 0 && fd != m_journalFd)
        ::close(fd);
    return written;
}

bool InstallJournal::commit(QString* error)
{
    // The moves reach the disk before the journal says they are done.
    if (!syncDisk(m_targetFolder, error) || !appendPhase(kCommitted, error))
        return false;
    m_phase = Committed;
    return true;
}

bool InstallJournal::rollBack(const std::function<void(const QString&)>& restored, QString* error)
{
    if (m_phase == RolledBack)
        return true;
    QStringList failures;
    for (int i = m_files.size() - 1; i >= 0; --i) {
        // The staged file gone means the new one stands in the target: it goes back to the staging folder
        // rather than away, so that a second run finds this file as an untouched one.
        QString stepError;
        const QString& file = m_files.at(i);
        const QString aside = QString::number(i);
        const bool placed = kindBelow(m_stagingFolder, file) == 0;
        if (placed && kindBelow(m_targetFolder, file) != 0
            && !moveFile(m_targetFolder, file, m_stagingFolder, file, &stepError)) {
            failures.append(stepError);
            continue;
        }
        if (kindBelow(m_backupFolder, aside) != 0
            && !moveFile(m_backupFolder, aside, m_targetFolder, file, &stepError)) {
            failures.append(stepError);
            continue;
        }
        if (placed && restored)
            restored(file);
    }
    for (int i = m_folders.size() - 1; i >= 0; --i) {
        const QFileInfo folder(m_folders.at(i));
        const TavOwnFolder parent(m_targetFolder, folder.path());
        // Only the folders this install made: something else that came in their place since, or files put into
        // them since, are not ours, and the folder stays for them.
        if (parent.isValid()
            && ::unlinkat(parent.descriptor(), QFile::encodeName(folder.fileName()).constData(), AT_REMOVEDIR) != 0
            && errno != ENOENT && errno != ENOTDIR && errno != ENOTEMPTY && errno != EEXIST)
            failures.append(systemError(
                QStringLiteral("Cannot remove the folder \"%1\"").arg(m_target + QLatin1Char('/') + m_folders.at(i))));
    }
    if (!failures.isEmpty()) {
        *error = failures.join(QStringLiteral("; "));
        return false;
    }
    if (!syncDisk(m_targetFolder, error) || !appendPhase(kRolledBack, error))
        return false;
    m_phase = RolledBack;
    return true;
}

bool InstallJournal::finish(QString* error)
{
    for (const QString& folder : { m_backup, m_staging }) {
        if (!removeTree(m_targetFolder, folder, error))
            return false;
    }
    if (m_journalFd >= 0)
        ::close(m_journalFd);
    m_journalFd = -1;
    if (!m_targetFolder.remove(fileName())) {
        *error = QStringLiteral("Cannot remove the install journal \"%1\"").arg(journalPath());
        return false;
    }
    m_phase = None;
    return syncFolder(m_targetFolder, error);
}

bool InstallJournal::removeOrphans(const QString& target, QString* error)
{
    const QDir dir(target);
    QStringList patterns { fileName() + QStringLiteral(".new") };
    // What a set-aside journal may name stays with it for the administrator; it may be past reading.
    if (dir.entryList({ fileName() + QLatin1String(TavOwnFolder::kSetAsideInfix) + QLatin1Char('*') },
                      QDir::AllEntries | QDir::Hidden | QDir::System)
            .isEmpty())
        patterns << QString::fromLatin1(kStagingPrefix) + QLatin1Char('*')
                 << QString::fromLatin1(kBackupPrefix) + QLatin1Char('*');
    const QStringList names = dir.entryList(patterns, QDir::AllEntries | QDir::Hidden | QDir::System);
    const TavOwnFolder folder(target);
    for (const QString& name : names) {
        if (!removeTree(folder, name, error))
            return false;
    }
    return names.isEmpty() || syncFolder(folder, error);
}
