/*
 * Builds the SQL text that makes and keeps a database file: the tables with their default rows,
 * the indexes that each open adds, the table names that an open compares with sqlite_master, and
 * the settings rows. tableNames() derives its names from statements(), so a table added there is
 * checked on open without a second list. indexStatements() is kept apart from statements(), so a
 * file made by an earlier version gains its indexes on the next open.
 */
#include "TavSchema.h"

#include <QRegularExpression>

QStringList TavSchema::statements()
{
    QStringList list {
        QStringLiteral("create table TAV_AppInfo (appID varchar primary key, version varchar, autologin bit, username "
                       "varchar, \t\t\t\t\t\t\t\t  loginusername varchar, password varchar, lastclass int)"),
        QStringLiteral("insert into TAV_AppInfo values('0', '4.2.0', 0, '','','','')"),
        QStringLiteral("create table TAV_TeacherInfo (username varchar primary key, password varchar, name varchar, "
                       "mobile varchar, \t\t\t\t\t\t\t email varchar, avatar varchar, loginDate datetime)"),
        QStringLiteral("create table TAV_ClassInfo (classID int primary key, phase int, grade int, classNum int, "
                       "className varchar,\t\t\t\t\t\t\t  stationSn varchar, row int, col int)"),
        QStringLiteral("create table TAV_SubjectInfo (subjectID int primary key, subjectName varchar)"),
        QStringLiteral("create table TAV_CSTeacherInfo (username varchar, classID int, subjectID int)"),
        QStringLiteral("create table TAV_StudentInfo (dovaneID varchar , classID int , name varchar ,\t\t\t\t\t\t\t sn "
                       "varchar,stationSn varchar ,primary key(dovaneID,classID))"),
        QStringLiteral("create table TAV_StuSortInfo (dovaneID varchar primary key, classID int, col int , row int)"),
        QStringLiteral("create table TAV_ClassRecord (localRecordID INTEGER primary key AutoIncrement, UUID varchar, "
                       "recordName varchar, creator varchar, \t\t\t\t\t\t\t classID int, subjectID int, startTime "
                       "datetime, endTime datetime, status bit, classStatus bit, stationSn varchar, \t\t\t\t\t\t\t "
                       "createDate datetime,statistic bit)"),
        QStringLiteral("create table TAV_InteractInfo (interactID INTEGER primary key AutoIncrement, localRecordID "
                       "INTEGER, answerType int, \t\t\t\t\t\t\t startTime datetime, endTime datetime, answer "
                       "varchar,status bit, createDate datetime, stationSn varchar)"),
        QStringLiteral("create table TAV_StuResult (stuResultID INTEGER primary key AutoIncrement, interactID INTEGER, "
                       "dovaneID varchar,createDate datetime, \t\t\t\t\t\t\t result varchar, status bit)"),
        QStringLiteral(
            "create table TAV_SignInfo (signID INTEGER primary key AutoIncrement, localRecordID INTEGER, startTime "
            "datetime, \t\t\t\t\t\t\t endTime datetime, createDate datetime, status bit, stationSn varchar)"),
        QStringLiteral("create table TAV_SignStuInfo (stuSignID INTEGER primary key AutoIncrement, signID INTEGER, "
                       "\t\t\t\t\t\t\t dovaneID varchar, createDate datetime, status bit)"),
        QStringLiteral("create table TAV_ExamInfo (examID INTEGER primary key AutoIncrement, localRecordID INTEGER, "
                       "\t\t\t\t\t\t\t startTime datetime, endTime datetime, paperID varchar, status bit)"),
        QStringLiteral("create table TAV_ExamStuInfo (dovaneID varchar, examID INTEGER, \t\t\t\t\t\t\t useTime int, "
                       "status bit ,primary key(dovaneID,examID))"),
        QStringLiteral("create table TAV_ExamStuAnswer (id INTEGER primary key AutoIncrement, examID INTEGER, dovaneID "
                       "varchar, \t\t\t\t\t\t\t answer varchar, subQuestionID int, sn int, questionID varchar, "
                       "structID int, mcsn int, answerTime datetime, status bit)"),
        QStringLiteral("create table TAV_ExamStuAnswer_Pro (id INTEGER primary key AutoIncrement, answerID INTEGER, "
                       "sequence int, \t\t\t\t\t\t\t answer varchar, answerTime datetime, status bit)"),
        QStringLiteral("create table TAV_Config (keyName varchar primary key, keyNalue varchar)"),
    };
    // Each value is put between the quotes as it stands, so a key or value of defaultSettings()
    // must hold no single quote. Both placeholders are filled in one arg() call, so a '%' inside a
    // key is not replaced again.
    for (const auto& row : defaultSettings())
        list << QStringLiteral("insert into TAV_Config values('%1', '%2')").arg(row.first, row.second);
    return list;
}

QStringList TavSchema::indexStatements()
{
    // Each pair is a table and its parent id column, giving an index named table_column.
    static const char* const parents[][2] = {
        { "TAV_SignStuInfo", "signID" },
        { "TAV_ExamStuInfo", "examID" },
        { "TAV_ExamStuAnswer", "examID" },
        { "TAV_ExamStuAnswer_Pro", "answerID" },
    };
    // Led by the parent id, and with what identifies a write of the writer's in its table after it, for its look
    // whether it is in the file already: a student's answer in a round, a round kept whole, a sign-in and a quiz
    // of a lesson. Each takes the place of the index on the parent id alone that earlier versions made.
    static const char* const looks[][3] = {
        { "TAV_StuResult", "interactID", "interactID, dovaneID" },
        { "TAV_InteractInfo", "localRecordID", "localRecordID, answerType, startTime, createDate, endTime" },
        { "TAV_SignInfo", "localRecordID", "localRecordID, startTime, endTime, stationSn" },
        { "TAV_ExamInfo", "localRecordID", "localRecordID, startTime, endTime, paperID" },
    };
    QStringList list;
    // For example { "TAV_SignStuInfo", "signID" } gives "create index if not exists
    // TAV_SignStuInfo_signID on TAV_SignStuInfo (signID)"; "if not exists" lets every open run it
    // again.
    for (const auto& parent : parents)
        list << QStringLiteral("create index if not exists %1_%2 on %1 (%2)")
                    .arg(QLatin1String(parent[0]), QLatin1String(parent[1]));
    // Each look gives two statements, in this order: the drop of the old single-column index named
    // table_parent, then the create of table_look. For TAV_StuResult that drops
    // TAV_StuResult_interactID and creates TAV_StuResult_look on (interactID, dovaneID). Twelve
    // statements come back in all: four from parents, eight from looks.
    for (const auto& look : looks) {
        list << QStringLiteral("drop index if exists %1_%2").arg(QLatin1String(look[0]), QLatin1String(look[1]));
        list << QStringLiteral("create index if not exists %1_look on %1 (%2)")
                    .arg(QLatin1String(look[0]), QLatin1String(look[2]));
    }
    return list;
}

QStringList TavSchema::tableNames()
{
    // Only create statements match; each has a blank after its table name, as in "create table
    // TAV_Config (", and the inserts are skipped.
    static const QRegularExpression create(QStringLiteral("^create table (\\w+) "));
    QStringList names;
    // Builds statements() again on each call, so the names always follow its order.
    for (const QString& statement : statements()) {
        const QRegularExpressionMatch match = create.match(statement);
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

QVector<QPair<QString, QString>> TavSchema::defaultSettings()
{
    // Key and value pairs, two to a line; the lines read left to right give the order of
    // insertion.
    static const char* const rows[][2] = {
        { "AnswerTime", "1" },           { "StartInteractionSound", "EnterFunction.wav" },
        { "StartInteractionPlay", "1" }, { "StartAnswerSound", "start.wav" },
        { "StartAnswerPlay", "1" },      { "SuspendAnswerSound", "Pause.wav" },
        { "SuspendAnswerPlay", "1" },    { "StopAnswerSound", "end-3.wav" },
        { "StopAnswerPlay", "1" },       { "WarningPromptSound", "waring.wav" },
        { "WarningPromptPlay", "1" },    { "CountdownSound", "5_SecondCountdowntime-3.wav" },
        { "CountdownPlay", "1" },        { "RandomSelectionSound", "select-people-3.wav" },
        { "RandomSelectionPlay", "1" },  { "ISBindingSound", "FN+5.wav" },
        { "ISBindingPlay", "1" },        { "BindingSucSound", "Success.wav" },
        { "BindingSucPlay", "1" },       { "BindingfaiSound", "Fault.wav" },
        { "BindingfaiPlay", "1" },       { "SelectFuncSound", "select-function.wav" },
        { "SelectFuncPlay", "1" },       { "AnswerMethod", "0" },
        { "FeedbackType", "0" },         { "TimeLimit", "30" },
        { "DoNotShowUnAnswer", "0" },    { "AnonymousFeedback", "0" },
        { "TestTime", "900" },           { "TestMode", "1" },
    };
    QVector<QPair<QString, QString>> list;
    for (const auto& row : rows)
        list.append({ QString::fromLatin1(row[0]), QString::fromLatin1(row[1]) });
    return list;
}
