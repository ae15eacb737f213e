/*
 * Keeps a paper's pictures in a folder of the program's own. Each download goes to its name plus
 * ".part", a file created new and held open, and its descriptor stays in m_staged until commit
 * moves every staged file to its own name through that descriptor. If one cannot be moved, those
 * already moved are removed and everything staged is dropped; discard and the destructor drop
 * whatever is still staged. A picture's size is checked from its image header, both after a
 * download and before a stored picture is decoded.
 */
#include "PaperPictureStore.h"

#include "HttpDownFile.h"
#include "TavOwnFolder.h"
#include "TavProgramFolder.h"

#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QtDebug>

#include <unistd.h>

namespace {
const QString kStaging = QStringLiteral(".part");

bool plainName(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(text).hasMatch();
}
} // namespace

// With reference "p@pics/q.png", question "Q7" and part "Text", the name is "Q7Text.png". A
// reference with no "." makes the whole reference the extension, and its "@" or "/" then fails the
// check.
QString PaperPictureStore::fileName(const QString& questionID, const QString& part, const QString& reference)
{
    const QString extension = reference.mid(reference.lastIndexOf('.') + 1);
    if (!plainName(questionID) || !plainName(extension)) {
        qWarning().noquote() << "****the picture name is not plain: " + questionID + " " + reference;
        return QString();
    }
    return questionID + part + "." + extension;
}

QString PaperPictureStore::pictureUrl(const QString& reference)
{
    QString url = reference;
    url.replace('@', QStringLiteral(".") + QLatin1String(kContentDomain) + "/");
    return QStringLiteral("http://") + url;
}

PaperPictureStore::~PaperPictureStore()
{
    discard();
}

const TavOwnFolder& PaperPictureStore::folder()
{
    if (!m_folder.isValid())
        m_folder = TavOwnFolder(TavProgramFolder::folder(), QStringLiteral("PaperData"), TavOwnFolder::Make::InPlace);
    return m_folder;
}

bool PaperPictureStore::fitsScreen(const QSize& size)
{
    // Sides of 8192 and 2048 make 16777216 pixels, exactly the limit, and fit; 8192 by 2049 does
    // not. An invalid size never fits.
    return size.isValid() && size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide
        && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

namespace {
// False for a picture that is larger than a screen can use, or whose size cannot be told before decoding it.
bool usable(QImageReader& reader)
{
    return !reader.canRead() || PaperPictureStore::fitsScreen(reader.size());
}
} // namespace

QPixmap PaperPictureStore::picture(const QString& path)
{
    QImageReader reader(path);
    if (!usable(reader))
        return QPixmap();
    return QPixmap::fromImageReader(&reader);
}

bool PaperPictureStore::download(const QString& url, const QString& fileName, int deadlineMs,
                                 const std::function<bool()>& goOn)
{
    // A file staged earlier under the same name is closed and removed first, so its descriptor is
    // not lost when the map entry is replaced.
    drop(fileName);
    const TavOwnFolder& paper = folder();
    const int fd = paper.createFile(fileName + kStaging, O_RDWR);
    if (fd < 0) {
        qWarning().noquote() << "****cannot make the picture file " + paper.filePath(fileName + kStaging);
        return false;
    }
    // Recorded before anything else can fail, so a failed download leaves the staged file for
    // discard or the destructor to remove.
    m_staged.insert(fileName, fd);
    QFile file(paper.filePath(fileName + kStaging));
    // The QFile only borrows the descriptor, which m_staged keeps open for commit; the seek back
    // lets the reader find the header of what was just written.
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)
        || !HttpDownFile::getInstance()->downInto(file, url, kMaxPictureBytes, deadlineMs, goOn) || !file.seek(0))
        return false;
    QImageReader reader(&file);
    if (!usable(reader)) {
        qWarning().noquote() << QString("****the picture is larger than a screen can use (%1 x %2): %3")
                                    .arg(reader.size().width())
                                    .arg(reader.size().height())
                                    .arg(url);
        return false;
    }
    return true;
}

bool PaperPictureStore::commit()
{
    const TavOwnFolder& paper = folder();
    QStringList placed;
    for (auto it = m_staged.cbegin(); it != m_staged.cend(); ++it) {
        if (!paper.place(it.value(), it.key() + kStaging, it.key())) {
            qWarning().noquote() << "****cannot keep the picture " + paper.filePath(it.key());
            // The paper fails: the pictures it already moved go as well.
            for (const QString& name : qAsConst(placed))
                paper.remove(name);
            discard();
            return false;
        }
        placed.append(it.key());
    }
    // The descriptors are closed only once every file is placed, and the emptied map leaves the
    // destructor nothing to remove.
    for (const int fd : qAsConst(m_staged))
        ::close(fd);
    m_staged.clear();
    return true;
}

void PaperPictureStore::discard()
{
    // The loop walks a copy of the keys, since drop takes each entry out of the map.
    for (const QString& name : m_staged.keys())
        drop(name);
}

void PaperPictureStore::drop(const QString& fileName)
{
    if (!m_staged.contains(fileName))
        return;
    ::close(m_staged.take(fileName));
    folder().remove(fileName + kStaging);
}
