#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <atomic>

// The side record's file beside the database file, opened as what it must be, never through a link: a regular
// file of the program folder. Anything else at its name (a link, a folder, a record grown beyond any lesson) is
// moved aside under another name as itself. Plain writes into room held on the disk, so that it takes entries when
// the disk is full too; someone shortening the file under the program costs its entries, not the program. Every
// opening of the record is here. Its caller holds the record's mutex.
class TavSideRecordFile
{
public:
    // "TAVSqlite.db.pending" in the program folder, beside the database file's name.
    static QString path();

    // Room held on the disk for the record while the program runs.
    static constexpr qint64 kRoomBytes = 8 * 1024 * 1024;
    // The least room taken when the disk has not the whole.
    static constexpr qint64 kLeastRoomBytes = 64 * 1024;
    // A record beyond this is no record of a lesson's writes: it is set aside unread, and the record grows no
    // further.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    enum class Found { Nothing, Read, Aside };
    // Reads the record at its name, at most kMaxBytes, up to the room after its entries; anything at the name that
    // is not a record of its own is set aside, why saying so.
    Found readBack(QByteArray* content, QString* why);
    // Makes the record anew, the header and then the lines of text at the places given (start and length), each
    // with its '\n', room held after them, in the place of what stands at its name; what stands there is kept
    // under another name first when keepWhy says why. told gets what went wrong, for the log.
    bool writeFresh(const QByteArray& header, const QByteArray& text, const QVector<QPair<int, int>>& lines,
                    const QString& keepWhy, QString* told);
    // Opens the record at its name for more entries, after content (read back from it); a last line cut short
    // (beginning at cutShortAt, -1 for none) is written over by the next entry.
    bool openAt(const QByteArray& content, int cutShortAt);
    bool isOpen() const { return m_fd >= 0; }
    // Holds at least least bytes on the disk, wanted when the disk has them; false when it cannot.
    bool makeRoom(qint64 wanted, qint64 least);
    // Room for at least bytes more after the entries is held; read without the caller's mutex.
    bool hasRoom(qint64 bytes) const { return m_free.load() >= bytes; }
    // Room for bytes more after the entries, held now when it is not.
    bool holdRoom(qint64 bytes);
    // Writes the lines after the entries, flushed to the disk when flushed; false when it could not.
    bool append(const QByteArray& lines, bool flushed);
    // Whether the open record was shortened under the program (cut), or its name no longer leads to it (gone).
    void lookAtName(bool* cut, bool* gone) const;
    // Removes the record at its name (after it was found shortened).
    void removeNamed();
    void closeFile();
    // Closes the record; it goes when dropIt and its name still leads to the record opened.
    void close(bool dropIt);
    // Moves what stands at the record's name aside; where to, for the log.
    QString setAside();

    // An earlier version listed rounds it kept open in a file of its own: it is dropped.
    void dropLegacyList();

private:
    void setEnd(qint64 end);
    int m_fd = -1;
    qint64 m_size = 0; // of the file: the entries and the room after them
    qint64 m_end = 0; // where the entries end and the room begins
    std::atomic<qint64> m_free { 0 }; // m_size - m_end, read without the mutex
};
