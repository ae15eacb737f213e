#include "TavSignInWrite.h"

#include "TAV_SignInfo.h"
#include "TAV_SignStuInfo.h"
#include "TavStatement.h"
#include "TavWriteData.h"

#include <QJsonArray>
#include <QtDebug>

namespace TavSignInWrite {

TavWrite make(const SignInfoRow& row, const QMap<QString, QString>& signedStudents, const QString& lessonUUID)
{
    QJsonArray students;
    for (auto it = signedStudents.cbegin(); it != signedStudents.cend(); ++it)
        students.append(
            QJsonObject { { QStringLiteral("dovaneID"), it.key() }, { QStringLiteral("time"), it.value() } });
    TavWrite write;
    write.kind = TavWrite::SignIn;
    write.localRecordID = row.localRecordID;
    write.lessonUUID = lessonUUID;
    write.data = { { QStringLiteral("startTime"), row.startTime },
                   { QStringLiteral("endTime"), row.endTime },
                   { QStringLiteral("createDate"), row.createDate },
                   { QStringLiteral("stationSn"), row.stationSn },
                   { QStringLiteral("students"), students } };
    return write;
}

bool read(const TavWrite& write, SignInfoRow* row, QMap<QString, QString>* signedStudents, QString* problem)
{
    TavWriteData data(write.data);
    row->localRecordID = write.localRecordID;
    row->startTime = data.time("startTime");
    row->endTime = data.time("endTime");
    row->createDate = data.time("createDate");
    data.requireOrder(row->startTime, row->endTime);
    row->stationSn = data.text("stationSn", TavWriteData::kMaxShortText);
    const QJsonArray students = data.list("students", TavWriteData::kMaxStudents);
    for (int i = 0; data.ok() && i < students.size(); ++i) {
        data.require(students.at(i).isObject(), QStringLiteral("students: not a list of students"));
        TavWriteData student(students.at(i).toObject());
        const QString dovaneID = student.id("dovaneID");
        signedStudents->insert(dovaneID, student.time("time"));
        data.require(student.ok(), QStringLiteral("students: ") + student.problem());
    }
    return data.fits(problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    SignInfoRow row;
    QMap<QString, QString> signedStudents;
    if (!read(write, &row, &signedStudents, nullptr))
        return TavWriteOutcome::Malformed;
    if (write.maybeWritten) {
        const quint64 failures = TavStatement::failureCount();
        int same = 0;
        for (int candidate : TAV_SignInfo::getInstance()->selectSame(db, row)) {
            if (same == 0 && TAV_SignStuInfo::getInstance()->selectBySign(db, candidate) == signedStudents)
                same = candidate;
        }
        if (TavStatement::failureCount() != failures)
            return TavWriteOutcome::Failed;
        if (same > 0) {
            qDebug() << "the sign-in of lesson" << write.localRecordID << "started" << row.startTime
                     << "is in the file already as sign-in" << same;
            return TavWriteOutcome::Written;
        }
    }
    if (TAV_SignInfo::getInstance()->insertEnded(db, row) < 0)
        return TavWriteOutcome::Failed;
    return TAV_SignStuInfo::getInstance()->insertForSign(db, row.signID, signedStudents) ? TavWriteOutcome::Written
                                                                                         : TavWriteOutcome::Failed;
}

} // namespace TavSignInWrite
