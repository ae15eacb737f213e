#pragma once

#include "TavWrite.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// When the teacher hears that writes of some kinds wait for the database file: once while the file refuses them,
// not at every try of the writer; again when they are no longer safe beyond the program's end (the side record
// could not take them either); afresh once they are written, and in a file opened anew. A write the file can never
// take (cause Refused) is told each time. The screen says it in its own words, in the interface thread.
class TavWriteNotice : public QObject
{
    Q_OBJECT
public:
    enum Grouping {
        PerLesson, // once for the lesson's writes of these kinds
        PerKindAndLesson, // once for each kind
        PerRound // once for each round (a round kept whole: once for the lesson)
    };
    // Says it; false when it could not now (the box is busy), so that the next failure says it again.
    using Tell = std::function<bool(TavWrite::Kind kind, int localRecordID, int cause, bool recorded)>;

    TavWriteNotice(const QSet<TavWrite::Kind>& kinds, Grouping grouping, const Tell& tell, QObject* parent = nullptr);

private:
    QString keyOf(TavWrite::Kind kind, int localRecordID, int round) const;
    void onFailed(TavWrite::Kind kind, int localRecordID, int round, int cause);
    void onWritten(TavWrite::Kind kind, int localRecordID, int round);

    QSet<TavWrite::Kind> m_kinds;
    Grouping m_grouping;
    Tell m_tell;
    QHash<QString, bool> m_told; // to whether its writes were recorded when the teacher was told
    int m_opening = -1; // the opening of the file the lessons are of
};
