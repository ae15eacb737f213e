#pragma once

#include "TavWrite.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The side record's text, both ways: its first line, then a line for each write recorded and for each settling,
// every line behind the MD5 of its JSON (no secret: it tells damage, not forgery).
//
//     TAV pending writes 1
//     <md5 of the JSON> {"data":{...},"kind":"quiz","lesson":4,"seq":1,"uuid":"{...}"}
//     <md5 of the JSON> {"settle":[1]}
//
// A line read back is trusted in nothing: its checksum, then its shape without a JSON parser (TavJsonShape; no
// longer and with no more values than an entry of its kind makes), and only then the parser, and the fields that
// tie the write to its lesson and its round. What its data means is its kind's to judge (TavWriteKinds::check).
// The last line of a record a kill or a power cut ended while it was being written is cut short: that is the end
// of the record, not damage.
class TavRecordFormat
{
public:
    // The record's first line.
    static QByteArray header();
    static QByteArray entryLine(const TavWrite& write, quint64 seq);
    static QByteArray settleLine(const QList<quint64>& seqs);

    // Whether an entry line of the kind, size bytes long without its '\n', is no longer than the kind's entries are
    // (TavWriteKind::maxLineBytes): a longer one is set aside unread.
    static bool fitsItsKind(TavWrite::Kind kind, int size);

    struct Line
    {
        enum Type {
            Entry,
            Settle,
            Damaged, // set aside: problem says why
            CutShort // the record's end, cut off while it was written
        };
        Type type = Damaged;
        TavWrite write; // of an Entry, maybeWritten
        quint64 seq = 0; // of an Entry
        QString problem;
    };
    // The line at text (without its '\n'); last: the record ends in it, no '\n' after it.
    static Line read(const char* text, int size, bool last);
    // The seqs a settling line read() found whole settles, one by one: a line of millions costs no list of them.
    static void forEachSettled(const char* text, int size, const std::function<void(quint64 seq)>& settled);
    // An entry line read() found whole before, from text nothing has written since: parsed again without the
    // checks.
    static Line readAgain(const char* text, int size);
    // The next line of content at or after *at (past its header): where it starts, its length without the '\n', and
    // whether the record ends in it without one; *at goes past it. False when there is none.
    static bool nextLine(const QByteArray& content, int* at, int* start, int* size, bool* last);
    // Where the record's last line begins when a kill cut it short; -1 when it ends with a whole line.
    static int cutShortAt(const QByteArray& content);
};
