#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Reads the fields of a write's data within the bounds of the screen that made it, noting the first field out of
// them: what comes back from the side record may have been damaged, edited by hand or forged (its checksum is no
// secret), and goes into the file, and up to the school, only when every field fits.
class TavWriteData
{
public:
    explicit TavWriteData(const QJsonObject& data)
        : m_data(data)
    {
    }

    // Ids of the web service (a student, a paper, a question), at most as long as the login takes them.
    static constexpr int kMaxIdLength = 4096;
    // What a keypad sends, a receiver's serial number.
    static constexpr int kMaxShortText = 64;
    // The lesson name's input box takes no more.
    static constexpr int kMaxNameLength = 32767;
    // More than any class has students, or any paper answer items.
    static constexpr int kMaxStudents = 10000;
    static constexpr int kMaxItems = 1000;
    // Numbers of a paper (question and section numbers), and seconds a student may take.
    static constexpr int kMaxNumber = 1000000;
    static constexpr int kMaxSeconds = 86400;
    // How far a time may lie outside its span, or an end before its start: a clock turned back by an hour (the end
    // of summer time).
    static constexpr int kClockBackSeconds = 3600;

    QString text(const char* key, int maxLength);
    // An id: not empty, at most kMaxIdLength, no control characters.
    QString id(const char* key);
    int number(const char* key, int low, int high);
    QJsonArray list(const char* key, int maxCount);
    // A time as the table classes write it, "yyyy-MM-dd HH:mm:ss", or empty when allowEmpty.
    QString time(const char* key, bool allowEmpty = false);

    // A check across fields; problem says what does not fit.
    void require(bool fits, const QString& problem);
    // end is not before start, but for a clock turned back (kClockBackSeconds).
    void requireOrder(const QString& start, const QString& end);
    // time lies between from and to, each widened by kClockBackSeconds; an empty time or bound is not asked. what
    // names the time for the problem.
    void requireWithin(const QString& what, const QString& time, const QString& from, const QString& to);
    // The seconds of a time as time() reads it, counted on the calendar alone (a day of 86,400 seconds, no time
    // zone): what the checks compare; -1 for a text that is no such time.
    static qint64 secondsOf(const QString& time);

    // Every field read so far fits.
    bool ok() const { return m_problem.isEmpty(); }
    // The first that did not, for the log.
    QString problem() const { return m_problem; }
    // ok(), with the problem given to the caller (when it asks) when not.
    bool fits(QString* problem) const
    {
        if (!ok() && problem)
            *problem = m_problem;
        return ok();
    }

    // Whether a text is an id (see id()).
    static bool isId(const QString& text);

private:
    QJsonValue value(const char* key) const { return m_data.value(QLatin1String(key)); }
    void fail(const char* key, const char* why);

    QJsonObject m_data;
    QString m_problem;
};
