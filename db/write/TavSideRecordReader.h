#pragma once

#include "TavRecordFormat.h"
#include "TavReplay.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The side record's text read back, line by line (TavRecordFormat): the writes it holds and has not settled, in the
// order they were recorded, a later one of the same kind and key in the place of the earlier. Nothing in it is
// trusted: a line whose checksum, shape or fields fail, or whose write does not fit its kind (TavWriteKinds::check),
// is set aside whole; a last line cut short by a kill or a power cut is where the record ends.
class TavSideRecordReader
{
public:
    explicit TavSideRecordReader(const QByteArray& content);

    bool hasHeader() const { return m_header; }
    // The writes recorded and not settled, each under its newest seq, to be read from their entries in the text.
    TavReplay pending() const;
    // Past every seq the record used.
    quint64 nextSeq() const { return m_nextSeq; }
    // Lines not used: damaged, of another shape, or with a field out of bounds.
    int setAside() const { return m_setAside; }
    // What was wrong with the first of them, for the log.
    QString firstProblem() const { return m_firstProblem; }
    // Where a last line cut short begins; -1 when the record ends with a whole line.
    int cutShortAt() const { return m_cutShortAt; }

private:
    // A line of the text: where it starts, its length without its '\n', whether the text ends in it without one.
    struct Place
    {
        int at;
        int size;
        bool last;
    };
    // The line read, and its write judged by its kind (its data then dropped); on any thread.
    TavRecordFormat::Line judge(const Place& place) const;
    // In the order of the lines.
    void use(const TavRecordFormat::Line& line, const Place& place);
    void take(const TavRecordFormat::Line& line, int at, int size);
    void settle(quint64 seq);
    void setLineAside(const QString& problem, int at, int size);

    struct Pending
    {
        TavReplay::Entry entry;
        int unsettled = 0; // its seqs not settled yet: a later write of its key adds one
    };

    QByteArray m_content;
    QVector<Pending> m_writes;
    QHash<quint64, int> m_bySeq; // seq not settled to the place of its write
    QHash<QString, int> m_byKey; // kind and key to the place of the write
    QHash<QString, int> m_uuidPlaces;
    QStringList m_uuids;
    quint64 m_nextSeq = 1;
    bool m_header = false;
    int m_setAside = 0;
    QString m_firstProblem;
    int m_cutShortAt = -1;
};
