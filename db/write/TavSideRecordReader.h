#pragma once

#include "TavWrite.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A write as the side record holds it: the write, and its entries there not yet settled, the newest last.
struct TavRecordedWrite
{
    TavWrite write;
    QList<quint64> seqs;
};

// The side record's text read back. Nothing in it is trusted: every line is checked (its checksum, its shape, and
// every field of its write within the bounds of the screen that made it), and a line that fails is set aside
// whole. The lines themselves are made here too, so that what is written and what is read back agree.
//
//     TAV pending writes 1
//     <md5 of the JSON> {"seq":1,"kind":"quiz","lesson":4,"uuid":"{...}","data":{...}}
//     <md5 of the JSON> {"settle":[1]}
class TavSideRecordReader
{
public:
    // The record's first line.
    static QByteArray header();
    static QByteArray entryLine(const TavWrite& write, quint64 seq);
    static QByteArray settleLine(const QList<quint64>& seqs);

    // A line longer than this is set aside unread: no write of a lesson comes near it.
    static constexpr int kMaxLineBytes = 16 * 1024 * 1024;

    // content: the record up to the room held after its entries.
    explicit TavSideRecordReader(const QByteArray& content);

    bool hasHeader() const { return m_header; }
    // The writes recorded and not settled, in the order they were recorded, a later one of the same key in the
    // place of the earlier.
    QList<TavRecordedWrite> pending() const;
    // Past every seq the record used.
    quint64 nextSeq() const { return m_nextSeq; }
    // Lines not used: damaged, of another shape, or with a field out of bounds.
    int setAside() const { return m_setAside; }
    // What was wrong with the first of them, for the log.
    QString firstProblem() const { return m_firstProblem; }

private:
    void readLine(const QByteArray& text);
    bool readEntry(const QJsonObject& object, TavWrite* write, quint64* seq, QString* problem) const;
    void settle(const QList<quint64>& seqs);
    void setLineAside(const QString& problem, const QByteArray& text);

    QList<TavRecordedWrite> m_writes;
    QHash<quint64, int> m_bySeq; // seq to the place of its write
    QHash<QString, int> m_byKey;
    quint64 m_nextSeq = 1;
    bool m_header = false;
    int m_setAside = 0;
    QString m_firstProblem;
};
