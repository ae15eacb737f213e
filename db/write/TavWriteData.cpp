#include "TavWriteData.h"

#include <QDateTime>
#include <QRegularExpression>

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
    if (!v.isDouble() || d != double(qint64(d)) || d < low || d > high) {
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

QString TavWriteData::time(const char* key, bool allowEmpty)
{
    const QString t = text(key, 19);
    // A day of the calendar and a time of the day; whether the local clock showed it is not asked: a time that the
    // clock skipped (a change to summer time) is still the time the lesson had.
    static const QRegularExpression written(
        QStringLiteral("^((19|20|21)\\d{2})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = written.match(t);
    const auto part = [&match](int n) { return match.captured(n).toInt(); };
    const bool fits = (allowEmpty && t.isEmpty())
        || (match.hasMatch() && QDate::isValid(part(1), part(3), part(4)) && QTime::isValid(part(5), part(6), part(7)));
    if (!fits)
        fail(key, "not a time");
    return fits ? t : QString();
}

void TavWriteData::requireOrder(const QString& start, const QString& end)
{
    if (start.isEmpty() || end.isEmpty())
        return;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime from = QDateTime::fromString(start, format);
    const QDateTime to = QDateTime::fromString(end, format);
    // A time in a skipped hour reads as invalid: its order is then taken from the text, which sorts as time does.
    const bool ordered = from.isValid() && to.isValid() ? from.secsTo(to) >= -3600 : start <= end;
    require(ordered, QStringLiteral("ends before it begins: ") + start + QStringLiteral(" to ") + end);
}
