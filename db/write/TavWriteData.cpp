#include "TavWriteData.h"

#include <QDate>
#include <QTime>

#include <cmath>

void TavWriteData::fail(const char* key, const char* why)
{
    require(false, QLatin1String(key) + QStringLiteral(": ") + QLatin1String(why));
}

void TavWriteData::require(bool fits, const QString& problem)
{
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
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString TavWriteData::id(const char* key)
{
    const QString t = text(key, kMaxIdLength);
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
    // "yyyy-MM-dd HH:mm:ss": the separators, then every other place a digit.
    if (time.size() != 19 || time[4] != u'-' || time[7] != u'-' || time[10] != u' ' || time[13] != u':'
        || time[16] != u':')
        return -1;
    bool digits = true;
    const auto two = [&](int at) {
        const unsigned high = time[at].unicode() - unsigned('0');
        const unsigned low = time[at + 1].unicode() - unsigned('0');
        digits = digits && high <= 9 && low <= 9;
        return int(high * 10 + low);
    };
    const int year = two(0) * 100 + two(2);
    const QDate day(year, two(5), two(8));
    const int hour = two(11);
    const int minute = two(14);
    const int second = two(17);
    // A day of the calendar and a time of the day; whether the local clock showed it is not asked: a time that the
    // clock skipped (a change to summer time) is still the time the lesson had.
    if (!digits || year < 1900 || year > 2199 || !day.isValid() || !QTime::isValid(hour, minute, second))
        return -1;
    return day.toJulianDay() * 86400 + hour * 3600 + minute * 60 + second;
}

QString TavWriteData::time(const char* key, bool allowEmpty)
{
    const QString t = text(key, 19);
    const bool fits = (allowEmpty && t.isEmpty()) || secondsOf(t) >= 0;
    if (!fits)
        fail(key, "not a time");
    return fits ? t : QString();
}

void TavWriteData::requireOrder(const QString& start, const QString& end)
{
    if (start.isEmpty() || end.isEmpty())
        return;
    require(secondsOf(end) - secondsOf(start) >= -kClockBackSeconds,
            QStringLiteral("ends before it begins: ") + start + QStringLiteral(" to ") + end);
}

void TavWriteData::requireWithin(const QString& what, const QString& time, const QString& from, const QString& to)
{
    if (time.isEmpty())
        return;
    const qint64 at = secondsOf(time);
    const bool after = from.isEmpty() || at - secondsOf(from) >= -kClockBackSeconds;
    const bool before = to.isEmpty() || secondsOf(to) - at >= -kClockBackSeconds;
    require(after && before,
            what + QStringLiteral(" at ") + time + QStringLiteral(" outside ") + from + QStringLiteral(" to ") + to);
}
