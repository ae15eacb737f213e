#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One write the program makes into the database file after the moment it was asked for: a kind and its data,
// tied to the lesson it belongs to by the lesson's id and UUID, so that it never goes into another file.
struct TavWrite
{
    // What each kind is, writes, and how it sees that it is in the file already, is in its own file, in its
    // description (TavWriteKind): TavResultWrite, TavRoundEndWrite, TavRoundAnswerWrite, TavRoundWholeWrite (the
    // writes of a free interaction's round, made by TavRoundWrites), TavQuizWrite, TavSignInWrite, TavSeatPlanWrite,
    // TavLessonEndWrite. TavWriteKinds finds them.
    enum Kind {
        Result, // a student's answer of a running round, as it comes in
        RoundEnd, // a round's end, with its results
        RoundAnswer, // the right answer of an ended round
        RoundWhole, // a round whose row could not be written at its start: row, end and results
        Quiz,
        SignIn,
        SeatPlan,
        LessonEnd
    };

    Kind kind = Result;
    int localRecordID = -1;
    QString lessonUUID;
    QJsonObject data;
    // While it waits, a later write with the same key takes its place (a student's newer answer).
    QString key;
    // The round (free interaction) it belongs to, or -1: nothing else ends that round while the write waits.
    int round = -1;
    // It may be in the file already (read back from the side record after a kill, or its commit was refused
    // halfway): it looks there first and writes only what is missing.
    bool maybeWritten = false;
    // Its data was checked against its kind as the side record was read back: it is not checked again before it
    // is tried.
    bool dataChecked = false;

    // A write of the kind tied to its lesson, and to its round for a round's, its data yet to be given.
    static TavWrite tied(Kind kind, int localRecordID, const QString& lessonUUID, int round = -1)
    {
        TavWrite write;
        write.kind = kind;
        write.localRecordID = localRecordID;
        write.lessonUUID = lessonUUID;
        write.round = round;
        return write;
    }
};

Q_DECLARE_METATYPE(TavWrite::Kind)

// What a write did inside the writer's transaction.
enum class TavWriteOutcome {
    Written, // in the file now, or found there already
    Failed, // a statement failed: the whole try is taken back and made again later
    Malformed, // the data does not fit its kind: set aside, logged, never tried again
    Refused // the file can never take it as it stands (a student seated in another class): set aside and told
};
