/*
 * Reads the side record's text in batches of lines. The lines of each batch are parsed and checked
 * on several threads at once, through judge, and then used one by one in text order through use,
 * because settle lines and repeated seqs depend on the lines before them. Each entry becomes a
 * Pending write, found by seq and by kind and key. A later write with the same kind and key takes
 * the place of one still pending and counts one more unsettled seq, and settle lines count them
 * down. pending() hands over the writes still unsettled, while the lookup tables are emptied at
 * the end of the constructor.
 */
#include "TavSideRecordReader.h"

#include "TavSpread.h"
#include "TavWriteKinds.h"

namespace {

// Lines read at once, each on its own, before their order counts; no more text than this among them, so that
// lines as long as a quiz's are parsed one at a time.
const int kLinesAtOnce = 4096;
const int kBytesAtOnce = 1024 * 1024;

} // namespace

TavSideRecordReader::TavSideRecordReader(const QByteArray& content)
    : m_content(content)
{
    m_header = content.startsWith(TavRecordFormat::header());
    if (!m_header)
        return;
    // At most a write a line.
    m_writes.reserve(content.count('\n') + 1);
    QVector<Place> places;
    QVector<TavRecordFormat::Line> lines;
    const auto readPlaces = [&] {
        lines.resize(places.size());
        TavRecordFormat::Line* judged = lines.data();
        const Place* each = places.constData();
        // Each call writes only its own slot of judged, and judge is const, so the calls can run
        // side by side; use then runs on this thread in line order.
        TavSpread::forEach(places.size(), [this, judged, each](int i) { judged[i] = judge(each[i]); });
        for (int i = 0; i < places.size(); ++i)
            use(judged[i], each[i]);
        places.clear();
    };
    Place place;
    qint64 bytes = 0;
    for (int at = 0; TavRecordFormat::nextLine(content, &at, &place.at, &place.size, &place.last);) {
        // The batch is read before a line that would take it past kBytesAtOnce, unless the batch
        // is empty, so one line longer than the limit still goes alone. Example: 900 KB queued and
        // a 200 KB line next means the 900 KB is read first.
        if (!places.isEmpty() && bytes + place.size > kBytesAtOnce) {
            readPlaces();
            bytes = 0;
        }
        places.append(place);
        bytes += place.size;
        if (places.size() == kLinesAtOnce) {
            readPlaces();
            bytes = 0;
        }
    }
    // The last batch, which may be short or empty; an empty one does nothing.
    readPlaces();
    // Needed while the lines are read, not after.
    m_bySeq = QHash<quint64, int>();
    m_byKey = QHash<QString, int>();
    m_uuidPlaces = QHash<QString, int>();
}

TavRecordFormat::Line TavSideRecordReader::judge(const Place& place) const
{
    TavRecordFormat::Line line = TavRecordFormat::read(m_content.constData() + place.at, place.size, place.last);
    if (line.type == TavRecordFormat::Line::Entry) {
        if (!TavWriteKinds::check(line.write, &line.problem))
            line.type = TavRecordFormat::Line::Damaged;
        // What it holds is read again when it is taken.
        line.write.data = QJsonObject();
    }
    return line;
}

void TavSideRecordReader::setLineAside(const QString& problem, int at, int size)
{
    // Every line set aside is counted, but only the first one's problem and at most its first 200
    // bytes are kept for the log.
    if (m_setAside++ == 0)
        m_firstProblem = problem + QStringLiteral(": ")
            + QString::fromUtf8(m_content.constData() + at, qMin(size, 200)).simplified();
}

void TavSideRecordReader::use(const TavRecordFormat::Line& line, const Place& place)
{
    switch (line.type) {
    case TavRecordFormat::Line::Settle:
        TavRecordFormat::forEachSettled(m_content.constData() + place.at, place.size,
                                        [this](quint64 seq) { settle(seq); });
        return;
    case TavRecordFormat::Line::CutShort:
        m_cutShortAt = place.at;
        return;
    case TavRecordFormat::Line::Damaged:
        setLineAside(line.problem, place.at, place.size);
        return;
    case TavRecordFormat::Line::Entry:
        break;
    }
    // Only seqs not settled yet are in m_bySeq, so a seq seen again while still pending is set
    // aside.
    if (m_bySeq.contains(line.seq))
        setLineAside(QStringLiteral("no seq of its own"), place.at, place.size);
    else
        take(line, place.at, place.size);
}

void TavSideRecordReader::take(const TavRecordFormat::Line& line, int at, int size)
{
    const TavWrite& write = line.write;
    // Only lines taken raise nextSeq; a seq on a damaged line is not counted.
    m_nextSeq = qMax(m_nextSeq, line.seq + 1);
    // Each lesson UUID is stored once in m_uuids, and entries hold its index.
    int uuid = m_uuidPlaces.value(write.lessonUUID, -1);
    if (uuid == -1) {
        uuid = m_uuids.size();
        m_uuids.append(write.lessonUUID);
        m_uuidPlaces.insert(write.lessonUUID, uuid);
    }
    const TavReplay::Entry entry { at, size, line.seq, write.kind, write.localRecordID, write.round, uuid };
    // A later write of the same kind and key takes the place of one still pending, with its entries.
    const QString key
        = write.key.isEmpty() ? QString() : TavWriteKinds::name(write.kind) + QLatin1Char('/') + write.key;
    const int earlier = key.isEmpty() ? -1 : m_byKey.value(key, -1);
    // Example: seq 5 and then seq 9 with the same kind and key give one write holding seq 9's
    // entry with unsettled 2; settling 5 leaves 1, so seq 9 is replayed. Once all of a write's
    // seqs are settled, a newer one gets a slot of its own.
    if (earlier != -1 && m_writes.at(earlier).unsettled > 0) {
        Pending& replaced = m_writes[earlier];
        replaced.entry = entry;
        ++replaced.unsettled;
        m_bySeq.insert(line.seq, earlier);
        return;
    }
    if (!key.isEmpty())
        m_byKey.insert(key, m_writes.size());
    m_bySeq.insert(line.seq, m_writes.size());
    m_writes.append({ entry, 1 });
}

void TavSideRecordReader::settle(quint64 seq)
{
    const auto place = m_bySeq.constFind(seq);
    if (place == m_bySeq.constEnd())
        return;
    // A settle for a seq never taken, or already settled, is ignored.
    --m_writes[*place].unsettled;
    m_bySeq.erase(place);
}

TavReplay TavSideRecordReader::pending() const
{
    // Writes come out in the order their first seq was taken.
    QVector<TavReplay::Entry> entries;
    for (const Pending& write : m_writes) {
        if (write.unsettled > 0)
            entries.append(write.entry);
    }
    return TavReplay(m_content, entries, m_uuids);
}
