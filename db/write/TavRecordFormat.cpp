/*
 * Writes and reads the side record's lines, each the 32-character hex MD5 of its compact JSON, a
 * space, the JSON and '\n'. read() tests a line in rising cost: its length against the longest
 * kind, its checksum, the settle form read by hand, then TavJsonShape's shape and value counts
 * against the line's length. Only a line that passes all of these goes through Qt's parser in
 * parsed() and readEntry(). nextLine() and cutShortAt() walk the text past its header, and
 * readAgain() skips the tests for bytes read() accepted before.
 */
#include "TavRecordFormat.h"

#include "TavJsonShape.h"
#include "TavWriteKinds.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// The highest seq a JSON number carries exactly.
const double kMaxSeq = 9007199254740992.0;
const int kChecksumLength = 32;
const int kMaxUuidLength = 64;
const int kMaxKeyLength = 4200;
// The fewest bytes a value of an entry takes, keys and containers counted, and an object or a list (a seat,
// {"col":0,"dovaneID":"1","row":0}, is seven values and one object in 33 bytes): a line packed tighter is no entry,
// only a load for the parser, which makes some twenty bytes of each value and ten times that of each container.
const int kLeastBytesPerValue = 4;
const int kLeastBytesPerContainer = 32;

QByteArray checksum(const char* json, int size)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(json, size), QCryptographicHash::Md5).toHex();
}

QByteArray lineOf(const QJsonObject& object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return checksum(json.constData(), json.size()) + ' ' + json + '\n';
}

// A whole number between low and high, its range tested before anything converts it.
bool wholeNumber(const QJsonValue& value, double low, double high, double* number)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The negated test also rejects NaN, which fails every comparison, and the floor test rejects
    // fractions such as 2.5; only a value that passes is cast by the caller, so no out-of-range
    // double reaches a cast.
    if (!(d >= low && d <= high) || d != std::floor(d))
        return false;
    *number = d;
    return true;
}

// {"settle":[1,2,3]}, as settleLine() writes it, read without the parser; each seq to settled when it is given.
bool readSettled(const char* json, int size, const std::function<void(quint64)>& settled = {})
{
    static const char prefix[] = "{\"settle\":[";
    const int prefixLength = int(sizeof prefix) - 1;
    // Size prefix+2 is accepted, so {"settle":[]} reads as a settling of nothing; the loop then
    // never runs.
    if (size < prefixLength + 2 || qstrncmp(json, prefix, uint(prefixLength)) != 0 || json[size - 2] != ']'
        || json[size - 1] != '}')
        return false;
    const char* at = json + prefixLength;
    const char* end = json + size - 2;
    while (at != end) {
        quint64 seq = 0;
        const char* first = at;
        // At most 16 digits per seq keep it under 10^16, far inside quint64; a 17th digit is then
        // met where a comma must be, and the line fails.
        while (at != end && *at >= '0' && *at <= '9' && at - first < 16)
            seq = seq * 10 + quint64(*at++ - '0');
        // A leading or doubled comma leaves no digits and fails; so do seq 0 and a seq above
        // kMaxSeq.
        if (at == first || seq == 0 || double(seq) > kMaxSeq || (at != end && *at++ != ','))
            return false;
        if (settled)
            settled(seq);
    }
    return true;
}

bool readEntry(const QJsonObject& object, TavRecordFormat::Line* line)
{
    const auto fail = [line](const char* why) {
        line->problem = QLatin1String(why);
        return false;
    };
    TavWrite& write = line->write;
    double number = 0;
    // seq runs from 1 to 2^53, so it reads back exactly from the double entryLine() stores.
    if (!wholeNumber(object.value(QStringLiteral("seq")), 1, kMaxSeq, &number))
        return fail("no seq");
    line->seq = quint64(number);
    const TavWriteKind* kind = TavWriteKinds::named(object.value(QStringLiteral("kind")).toString());
    if (!kind)
        return fail("no kind of write");
    write.kind = kind->kind;
    // The range check keeps the int cast below from overflowing.
    if (!wholeNumber(object.value(QStringLiteral("lesson")), 1, std::numeric_limits<int>::max(), &number))
        return fail("no lesson");
    write.localRecordID = int(number);
    const QJsonValue uuid = object.value(QStringLiteral("uuid"));
    if (!uuid.isString() || uuid.toString().isEmpty() || uuid.toString().size() > kMaxUuidLength)
        return fail("no lesson UUID");
    write.lessonUUID = uuid.toString();
    const QJsonValue key = object.value(QStringLiteral("key"));
    // An absent key reads as an empty string, the same as the empty key entryLine() leaves out.
    if (!(key.isUndefined() || (key.isString() && key.toString().size() <= kMaxKeyLength)))
        return fail("a key that is no key");
    write.key = key.toString();
    const QJsonValue round = object.value(QStringLiteral("round"));
    // -1 is the value entryLine() leaves out; a round that is given must be at least 1.
    write.round = -1;
    if (!round.isUndefined()) {
        if (!wholeNumber(round, 1, std::numeric_limits<int>::max(), &number))
            return fail("a round that is no round");
        write.round = int(number);
    }
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isObject())
        return fail("no data");
    write.data = data.toObject();
    // Whatever is read back may be in the file already.
    write.maybeWritten = true;
    return true;
}

// An entry's JSON through the parser, and the fields that tie its write to its lesson and round.
TavRecordFormat::Line parsed(const char* json, int size)
{
    TavRecordFormat::Line line;
    QJsonParseError error;
    // fromRawData wraps json without copying, so the caller's bytes must outlive the parse.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(json, size), &error);
    if (!document.isObject())
        line.problem = QStringLiteral("not JSON: ") + error.errorString();
    else if (readEntry(document.object(), &line))
        line.type = TavRecordFormat::Line::Entry;
    return line;
}

} // namespace

QByteArray TavRecordFormat::header()
{
    return QByteArrayLiteral("TAV pending writes 1\n");
}

QByteArray TavRecordFormat::entryLine(const TavWrite& write, quint64 seq)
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

bool TavRecordFormat::fitsItsKind(TavWrite::Kind kind, int size)
{
    return size <= TavWriteKinds::of(kind).maxLineBytes;
}

QByteArray TavRecordFormat::settleLine(const QList<quint64>& seqs)
{
    QJsonArray settled;
    for (quint64 seq : seqs)
        settled.append(double(seq));
    return lineOf(QJsonObject { { QStringLiteral("settle"), settled } });
}

bool TavRecordFormat::nextLine(const QByteArray& content, int* at, int* start, int* size, bool* last)
{
    *at = qMax(*at, header().size());
    while (*at < content.size()) {
        int end = content.indexOf('\n', *at);
        *last = end == -1;
        if (*last)
            end = content.size();
        *start = *at;
        *size = end - *at;
        *at = end + 1;
        // An empty line, as between two '\n', is skipped.
        if (*size > 0)
            return true;
    }
    return false;
}

void TavRecordFormat::forEachSettled(const char* text, int size, const std::function<void(quint64)>& settled)
{
    // Skips the checksum and its space, which read() has already checked.
    readSettled(text + kChecksumLength + 1, size - kChecksumLength - 1, settled);
}

int TavRecordFormat::cutShortAt(const QByteArray& content)
{
    if (content.endsWith('\n') || content.size() <= header().size())
        return -1;
    // With the 21-byte header and content header+"L1\n"+"L2" (26 bytes), lastIndexOf gives 23 and
    // at is 24, so only "L2" is read, with last set.
    const int at = qMax(content.lastIndexOf('\n') + 1, header().size());
    // Only a tail whose length or checksum fails is cut short; one with a good checksum stays,
    // whatever its JSON.
    return read(content.constData() + at, content.size() - at, true).type == Line::CutShort ? at : -1;
}

TavRecordFormat::Line TavRecordFormat::read(const char* text, int size, bool last)
{
    Line line;
    const auto damaged = [&line, last](const QString& problem) {
        // An unfinished last line is where a kill or a power cut stopped the record.
        line.type = last ? Line::CutShort : Line::Damaged;
        line.problem = problem;
        return line;
    };
    // Tested before hashing, so an overlong line costs no MD5 over its bytes.
    if (size > TavWriteKinds::longestLine())
        return damaged(QStringLiteral("a line too long to be an entry"));
    const char* json = text + kChecksumLength + 1;
    const int jsonSize = size - kChecksumLength - 1;
    // jsonSize <= 0 covers a line shorter than the checksum and its space before text[32] is read.
    if (jsonSize <= 0 || text[kChecksumLength] != ' ' || checksum(json, jsonSize) != QByteArray(text, kChecksumLength))
        return damaged(QStringLiteral("a damaged line"));
    // Whole: from here on it is what a line says, or not.
    line.type = Line::Damaged;
    // A settling line never meets the parser, so one of millions of seqs stays cheap.
    if (readSettled(json, jsonSize)) {
        line.type = Line::Settle;
        return line;
    }
    const TavJsonShape shape(json, jsonSize);
    const TavWriteKind* kind = TavWriteKinds::named(QString::fromLatin1(shape.outerText("kind")));
    // The value test, for a 1000-byte JSON: at most 266 values (1000/4+16) and 47 containers
    // (1000/32+16).
    if (!shape.isSound())
        line.problem = QStringLiteral("not an entry: ") + shape.problem();
    else if (!kind)
        line.problem = QStringLiteral("no kind of write");
    else if (!fitsItsKind(kind->kind, size))
        line.problem = QStringLiteral("longer than an entry of its kind");
    else if (shape.values() > jsonSize / kLeastBytesPerValue + 16
             || shape.containers() > jsonSize / kLeastBytesPerContainer + 16)
        line.problem = QStringLiteral("more values than an entry of its length holds");
    if (!line.problem.isEmpty())
        return line;
    // The kind and its length limit come from outerText(), read without the parser, so only a line
    // already measured against its kind is parsed.
    return parsed(json, jsonSize);
}

TavRecordFormat::Line TavRecordFormat::readAgain(const char* text, int size)
{
    // Skips every test before the parser, relying on an earlier read() of the same bytes.
    return parsed(text + kChecksumLength + 1, size - kChecksumLength - 1);
}
