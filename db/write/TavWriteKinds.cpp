#include "TavWriteKinds.h"

#include "QuizRows.h"
#include "TavLessonEndWrite.h"
#include "TavQuizWrite.h"
#include "TavRoundWrites.h"
#include "TavSeatPlanWrite.h"
#include "TavSignInWrite.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace TavWriteKinds {

namespace {

struct Named
{
    TavWrite::Kind kind;
    const char* name;
};

const Named kNames[] = {
    { TavWrite::Result, "result" },
    { TavWrite::RoundEnd, "roundEnd" },
    { TavWrite::RoundAnswer, "roundAnswer" },
    { TavWrite::RoundWhole, "roundWhole" },
    { TavWrite::Quiz, "quiz" },
    { TavWrite::SignIn, "signIn" },
    { TavWrite::SeatPlan, "seatPlan" },
    { TavWrite::LessonEnd, "lessonEnd" },
};

} // namespace

QString name(TavWrite::Kind kind)
{
    for (const Named& named : kNames) {
        if (named.kind == kind)
            return QLatin1String(named.name);
    }
    return QString();
}

bool kindNamed(const QString& name, TavWrite::Kind* kind)
{
    for (const Named& named : kNames) {
        if (name == QLatin1String(named.name)) {
            *kind = named.kind;
            return true;
        }
    }
    return false;
}

QString words(TavWrite::Kind kind)
{
    switch (kind) {
    case TavWrite::Result:
    case TavWrite::RoundEnd:
    case TavWrite::RoundAnswer:
    case TavWrite::RoundWhole:
        return QCoreApplication::translate("TavWriteKinds", "课堂互动");
    case TavWrite::Quiz:
        return QCoreApplication::translate("TavWriteKinds", "考试结果");
    case TavWrite::SignIn:
        return QCoreApplication::translate("TavWriteKinds", "签到");
    case TavWrite::SeatPlan:
        return QCoreApplication::translate("TavWriteKinds", "座位表");
    case TavWrite::LessonEnd:
        return QCoreApplication::translate("TavWriteKinds", "课程结束");
    }
    return QString();
}

bool check(const TavWrite& write, QString* problem)
{
    switch (write.kind) {
    case TavWrite::Result:
    case TavWrite::RoundEnd:
    case TavWrite::RoundAnswer:
    case TavWrite::RoundWhole:
        return TavRoundWrites::check(write, problem);
    case TavWrite::Quiz: {
        QuizRows rows;
        return TavQuizWrite::read(write, &rows, problem);
    }
    case TavWrite::SignIn: {
        SignInfoRow row;
        QMap<QString, QString> students;
        return TavSignInWrite::read(write, &row, &students, problem);
    }
    case TavWrite::SeatPlan: {
        TavSeatPlanWrite::Plan plan;
        return TavSeatPlanWrite::read(write, &plan, problem);
    }
    case TavWrite::LessonEnd:
        return TavLessonEndWrite::check(write, problem);
    }
    return false;
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    switch (write.kind) {
    case TavWrite::Result:
    case TavWrite::RoundEnd:
    case TavWrite::RoundAnswer:
    case TavWrite::RoundWhole:
        return TavRoundWrites::apply(db, write);
    case TavWrite::Quiz:
        return TavQuizWrite::apply(db, write);
    case TavWrite::SignIn:
        return TavSignInWrite::apply(db, write);
    case TavWrite::SeatPlan:
        return TavSeatPlanWrite::apply(db, write);
    case TavWrite::LessonEnd:
        return TavLessonEndWrite::apply(db, write);
    }
    return TavWriteOutcome::Malformed;
}

QString describe(const TavWrite& write)
{
    const QByteArray data = QJsonDocument(write.data).toJson(QJsonDocument::Compact);
    return QStringLiteral("%1 of lesson %2 %3%4: %5")
        .arg(name(write.kind))
        .arg(write.localRecordID)
        .arg(write.lessonUUID.left(64),
             write.round != -1 ? QStringLiteral(" round ") + QString::number(write.round) : QString())
        .arg(QString::fromUtf8(data.left(2000)));
}

} // namespace TavWriteKinds
