/*
 * Each reader takes one field of the data and checks its type and bounds. On a mismatch it returns
 * an empty or zero value and notes the problem, keeping only the first. A caller reads all fields
 * and then asks ok() or fits() once. Times are compared as calendar seconds from secondsOf(), with
 * kClockBackSeconds of slack for a clock turned back.
 */
#include "TavWriteData.h"

#include "TavStatement.h"

#include <QDate>

#include <cmath>

void TavWriteData::fail(const char* key, const char* why)
{
    require(false, QLatin1String(key) + QStringLiteral(": ") + QLatin1String(why));
}

void TavWriteData::require(bool fits, const QString& problem)
{
    // Only the first problem is kept, so a later failure never hides the field that failed first.
    if (!fits && m_problem.isEmpty())
        m_problem = problem;
}

QString TavWriteData::text(const char* key, int maxLength)
{
    const QJsonValue v = value(key);
    if (!v.isString()) {
        fail(key, "not a text");
        return QString();
    }
    const QString t = v.toString();
    if (t.size() > maxLength) {
        fail(key, "too long");
        return QString();
    }
    return t;
}

bool TavWriteData::isId(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxIdLength)
        return false;
    // A tab or newline is Other_Control and rejects the id; spaces and other printable characters
    // are taken.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString TavWriteData::id(const char* key)
{
    const QString t = text(key, kMaxIdLength);
    // text() has already noted a value that is no text or is too long; once any field has failed,
    // this returns empty even for a sound id.
    if (ok() && !isId(t))
        fail(key, "not an id");
    return ok() ? t : QString();
}

int TavWriteData::number(const char* key, int low, int high)
{
    const QJsonValue v = value(key);
    const double d = v.toDouble();
    // The range first: a number beyond an int is never converted to one.
    if (!v.isDouble() || !(d >= low && d <= high) || d != std::floor(d)) {
        fail(key, "not a whole number in its range");
        return 0;
    }
    return int(d);
}

QJsonArray TavWriteData::list(const char* key, int maxCount)
{
    const QJsonValue v = value(key);
    if (!v.isArray() || v.toArray().size() > maxCount) {
        fail(key, "not a list of its length");
        return QJsonArray();
    }
    return v.toArray();
}

qint64 TavWriteData::secondsOf(const QString& time)
{
    // A day of the calendar and a time of the day; whether the local clock showed it is not asked: a time that the
    // clock skipped (a change to summer time) is still the time the lesson had.
    TavStatement::WrittenTime t;
    if (!TavStatement::splitWrittenTime(time, &t) || t.year < 1900 || t.year > 2199)
        return -1;
    // The Julian day times 86,400 plus the time of day: the same clock time one day later is
    // exactly 86,400 greater, in any time zone.
    return QDate(t.year, t.month, t.day).toJulianDay() * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

QString TavWriteData::time(const char* key, bool allowEmpty)
{
    // 19 is the length of "yyyy-MM-dd HH:mm:ss"; with allowEmpty an empty text passes without
    // being parsed.
    const QString t = text(key, 19);
    const bool fits = (allowEmpty && t.isEmpty()) || secondsOf(t) >= 0;
    if (!fits)
        fail(key, "not a time");
    return fits ? t : QString();
}

void TavWriteData::requireOrder(const QString& start, const QString& end)
{
    // An empty time is not known yet, so there is nothing to order.
    if (start.isEmpty() || end.isEmpty())
        return;
    // Start 10:00:00 and end 09:30:00 on one day give -1800, within -3600, and pass; an end at
    // 08:59:59 gives -3601 and fails.
    require(secondsOf(end) - secondsOf(start) >= -kClockBackSeconds,
            QStringLiteral("ends before it begins: ") + start + QStringLiteral(" to ") + end);
}

void TavWriteData::requireWithin(const QString& what, const QString& time, const QString& from, const QString& to)
{
    if (time.isEmpty())
        return;
    const qint64 at = secondsOf(time);
    // Each bound is widened alone: a time up to an hour before from, or an hour after to, still
    // fits.
    const bool after = from.isEmpty() || at - secondsOf(from) >= -kClockBackSeconds;
    const bool before = to.isEmpty() || secondsOf(to) - at >= -kClockBackSeconds;
    require(after && before,
            what + QStringLiteral(" at ") + time + QStringLiteral(" outside ") + from + QStringLiteral(" to ") + to);
}
