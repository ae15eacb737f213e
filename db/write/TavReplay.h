#pragma once

#include "TavWrite.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

// The writes a start reads back from the side record, oldest first, each read from its entry only when it is
// taken: however many the record holds, what is kept of them until then is the record's text and a few numbers
// each, and the writer takes them a batch at a time.
class TavReplay
{
public:
    // What a write of the record is before it is read: where its entry lies in the text, its newest seq, and what
    // ties it to its lesson and round.
    struct Entry
    {
        int at = 0;
        int size = 0;
        quint64 seq = 0;
        TavWrite::Kind kind = TavWrite::Result;
        int localRecordID = -1;
        int round = -1;
        int uuid = 0; // in uuids
    };

    TavReplay() = default;
    TavReplay(const QByteArray& text, const QVector<Entry>& entries, const QStringList& uuids);

    // Not taken yet.
    int size() const { return m_end - m_next; }
    bool isEmpty() const { return size() == 0; }
    // The most text of entries split off at once: a few entries as long as a quiz's may be.
    static constexpr qint64 kMostBytes = 8 * 1024 * 1024;

    // The next n writes at most, unread, as a replay of their own (sharing the text), fewer when their entries
    // hold more than kMostBytes; this one goes on after them.
    TavReplay split(int n);
    // The newest seq of the write i places after the next.
    quint64 seqAt(int i) const { return m_entries.at(m_next + i).seq; }
    // Where its entry line lies in the text: its start and its length without the '\n'.
    QPair<int, int> lineAt(int i) const { return { m_entries.at(m_next + i).at, m_entries.at(m_next + i).size }; }
    // The write i places after the next as far as it is known unread: its kind, lesson, UUID and round, no data.
    TavWrite outline(int i) const;
    // Every write not taken yet, read (spread over a few cores).
    QList<TavWrite> writes() const;

private:
    TavWrite read(const Entry& entry) const;
    TavWrite outlineOf(const Entry& entry) const;

    QByteArray m_text;
    QVector<Entry> m_entries;
    QStringList m_uuids;
    int m_next = 0;
    int m_end = 0;
};
