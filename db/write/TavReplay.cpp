#include "TavReplay.h"

#include "TavRecordFormat.h"
#include "TavSpread.h"

TavReplay::TavReplay(const QByteArray& text, const QVector<Entry>& entries, const QStringList& uuids)
    : m_text(text)
    , m_entries(entries)
    , m_uuids(uuids)
    , m_end(entries.size())
{
}

TavWrite TavReplay::read(const Entry& entry) const
{
    const TavRecordFormat::Line line = TavRecordFormat::readAgain(m_text.constData() + entry.at, entry.size);
    if (line.type != TavRecordFormat::Line::Entry) {
        // It was read whole before; one that reads otherwise now goes to the writer without data, which sets it
        // aside as a write that does not fit its kind.
        return outlineOf(entry);
    }
    TavWrite write = line.write;
    // The reader took it only once its kind had found it sound.
    write.dataChecked = true;
    return write;
}

TavReplay TavReplay::split(int n)
{
    n = qBound(0, n, size());
    // Read together, and tried together: no more text than kMostBytes, but always one.
    qint64 bytes = 0;
    for (int i = 0; i < n; ++i) {
        bytes += m_entries.at(m_next + i).size;
        if (i > 0 && bytes > kMostBytes) {
            n = i;
            break;
        }
    }
    TavReplay first = *this;
    first.m_end = m_next + n;
    m_next += n;
    if (isEmpty())
        *this = TavReplay();
    return first;
}

TavWrite TavReplay::outline(int i) const
{
    return outlineOf(m_entries.at(m_next + i));
}

TavWrite TavReplay::outlineOf(const Entry& entry) const
{
    TavWrite write = TavWrite::tied(entry.kind, entry.localRecordID, m_uuids.value(entry.uuid), entry.round);
    write.maybeWritten = true;
    return write;
}

QList<TavWrite> TavReplay::writes() const
{
    QVector<TavWrite> writes(size());
    TavWrite* read = writes.data();
    TavSpread::forEach(size(), [this, read](int i) { read[i] = this->read(m_entries.at(m_next + i)); });
    return writes.toList();
}
