#include "TavSideRecordReader.h"

#include "TavWriteKinds.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

// The highest seq a JSON number carries exactly.
const double kMaxSeq = 9007199254740992.0;
const int kMaxUuidLength = 64;
const int kMaxKeyLength = 4200;

QByteArray checksum(const QByteArray& json)
{
    return QCryptographicHash::hash(json, QCryptographicHash::Md5).toHex();
}

QByteArray lineOf(const QJsonObject& object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return checksum(json) + ' ' + json + '\n';
}

bool wholeNumber(const QJsonValue& value, double low, double high, double* number)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (d != double(qint64(d)) || d < low || d > high)
        return false;
    *number = d;
    return true;
}

// The seqs a settling line names; false when it is not one.
bool readSettled(const QJsonObject& object, QList<quint64>* seqs)
{
    const QJsonValue settled = object.value(QStringLiteral("settle"));
    if (!settled.isArray() || object.size() != 1)
        return false;
    for (const QJsonValue& value : settled.toArray()) {
        double number = 0;
        if (!wholeNumber(value, 1, kMaxSeq, &number))
            return false;
        seqs->append(quint64(number));
    }
    return true;
}

} // namespace

QByteArray TavSideRecordReader::header()
{
    return QByteArrayLiteral("TAV pending writes 1\n");
}

QByteArray TavSideRecordReader::entryLine(const TavWrite& write, quint64 seq)
{
    QJsonObject object;
    object.insert(QStringLiteral("seq"), double(seq));
    object.insert(QStringLiteral("kind"), TavWriteKinds::name(write.kind));
    object.insert(QStringLiteral("lesson"), write.localRecordID);
    object.insert(QStringLiteral("uuid"), write.lessonUUID);
    if (!write.key.isEmpty())
        object.insert(QStringLiteral("key"), write.key);
    if (write.round != -1)
        object.insert(QStringLiteral("round"), write.round);
    object.insert(QStringLiteral("data"), write.data);
    return lineOf(object);
}

QByteArray TavSideRecordReader::settleLine(const QList<quint64>& seqs)
{
    QJsonArray settled;
    for (quint64 seq : seqs)
        settled.append(double(seq));
    return lineOf(QJsonObject { { QStringLiteral("settle"), settled } });
}

TavSideRecordReader::TavSideRecordReader(const QByteArray& content)
{
    const QByteArray first = header();
    m_header = content.startsWith(first);
    if (!m_header)
        return;
    for (int at = first.size(); at < content.size();) {
        int end = content.indexOf('\n', at);
        if (end == -1)
            end = content.size();
        if (end > at) {
            if (end - at > kMaxLineBytes)
                setLineAside(QStringLiteral("a line too long to be an entry"), content.mid(at, 200));
            else
                readLine(QByteArray::fromRawData(content.constData() + at, end - at));
        }
        at = end + 1;
    }
}

void TavSideRecordReader::setLineAside(const QString& problem, const QByteArray& text)
{
    if (m_setAside++ == 0)
        m_firstProblem = problem + QStringLiteral(": ") + QString::fromUtf8(text.left(200)).simplified();
}

void TavSideRecordReader::readLine(const QByteArray& text)
{
    const int space = text.indexOf(' ');
    const QByteArray json = space > 0 ? text.mid(space + 1) : QByteArray();
    if (space <= 0 || checksum(json) != text.left(space)) {
        setLineAside(QStringLiteral("a damaged line"), text);
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QList<quint64> settled;
    if (readSettled(object, &settled)) {
        settle(settled);
        return;
    }
    TavWrite write;
    quint64 seq = 0;
    QString problem;
    if (!readEntry(object, &write, &seq, &problem)) {
        setLineAside(problem, json);
        return;
    }
    m_nextSeq = qMax(m_nextSeq, seq + 1);
    // A later write of the same kind and key takes the place of one still pending, with its entries.
    const QString key
        = write.key.isEmpty() ? QString() : TavWriteKinds::name(write.kind) + QLatin1Char('/') + write.key;
    const int earlier = key.isEmpty() ? -1 : m_byKey.value(key, -1);
    if (earlier != -1 && !m_writes.at(earlier).seqs.isEmpty()) {
        TavRecordedWrite& replaced = m_writes[earlier];
        replaced.write = write;
        replaced.seqs.append(seq);
        m_bySeq.insert(seq, earlier);
        return;
    }
    if (!key.isEmpty())
        m_byKey.insert(key, m_writes.size());
    m_bySeq.insert(seq, m_writes.size());
    m_writes.append({ write, { seq } });
}

void TavSideRecordReader::settle(const QList<quint64>& seqs)
{
    for (quint64 seq : seqs) {
        const int place = m_bySeq.value(seq, -1);
        if (place != -1)
            m_writes[place].seqs.removeAll(seq);
        m_bySeq.remove(seq);
    }
}

bool TavSideRecordReader::readEntry(const QJsonObject& object, TavWrite* write, quint64* seq, QString* problem) const
{
    double number = 0;
    const auto fail = [problem](const char* why) {
        *problem = QLatin1String(why);
        return false;
    };
    if (!wholeNumber(object.value(QStringLiteral("seq")), 1, kMaxSeq, &number) || m_bySeq.contains(quint64(number)))
        return fail("no seq of its own");
    *seq = quint64(number);
    if (!TavWriteKinds::kindNamed(object.value(QStringLiteral("kind")).toString(), &write->kind))
        return fail("no kind of write");
    if (!wholeNumber(object.value(QStringLiteral("lesson")), 1, std::numeric_limits<int>::max(), &number))
        return fail("no lesson");
    write->localRecordID = int(number);
    const QJsonValue uuid = object.value(QStringLiteral("uuid"));
    if (!uuid.isString() || uuid.toString().isEmpty() || uuid.toString().size() > kMaxUuidLength)
        return fail("no lesson UUID");
    write->lessonUUID = uuid.toString();
    const QJsonValue key = object.value(QStringLiteral("key"));
    if (!(key.isUndefined() || (key.isString() && key.toString().size() <= kMaxKeyLength)))
        return fail("a key that is no key");
    write->key = key.toString();
    const QJsonValue round = object.value(QStringLiteral("round"));
    write->round = -1;
    if (!round.isUndefined()) {
        if (!wholeNumber(round, 1, std::numeric_limits<int>::max(), &number))
            return fail("a round that is no round");
        write->round = int(number);
    }
    // Only a round's writes belong to a round, and only its end ends it: a line saying otherwise would hold a round
    // open, or let it end without its answers.
    const bool ofRound
        = write->kind == TavWrite::Result || write->kind == TavWrite::RoundEnd || write->kind == TavWrite::RoundAnswer;
    if (write->round != -1 && !ofRound)
        return fail("a round for a write of no round");
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isObject())
        return fail("no data");
    write->data = data.toObject();
    // Whatever is read back may be in the file already.
    write->maybeWritten = true;
    if (!TavWriteKinds::check(*write, problem))
        return false;
    return true;
}

QList<TavRecordedWrite> TavSideRecordReader::pending() const
{
    QList<TavRecordedWrite> writes;
    for (const TavRecordedWrite& recorded : m_writes) {
        if (!recorded.seqs.isEmpty())
            writes.append(recorded);
    }
    return writes;
}
