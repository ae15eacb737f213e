/*
 * Loads a paper for a quiz, holds it as a model, records each student's keypad answers against it,
 * and turns those answers into statistics, rankings and rows to save. getPaperInfo reads the
 * server's reply into a Paper, then downloads and commits every picture within m_loadLimitMs, and
 * only after that copies the Paper into the members, so a failed load leaves the previous model in
 * place. A question index looks up m_questionIDs and an item index looks up m_relationIDs.
 * readPaper insists that item i has mcsn i + 1, so answer slots, itemsInOrder and the saved rows
 * all share one index. m_state is 1 while answering, 2 when paused and 0 once quit, and quitExam
 * saves only from state 3.
 */
#include "ZUBaseExamSer.h"

#include "CodeTool.h"
#include "JsonHelper.h"
#include "PaperPictureStore.h"
#include "StudentInfo.h"
#include "TAVMemInfo.h"
#include "TAVNetEvent.h"
#include "TavQuizWrite.h"
#include "TavWriteBehind.h"
#include "ZUExamSaveNotice.h"
#include "ZUExamSer.h"
#include "ZUHdApi.h"
#include "ZUHdManager.h"
#include "ZUSound.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

// A paper as read from the reply, before it replaces the model.
struct ZUBaseExamSer::Paper
{
    // questionStruct and questionSn keep, for each question, the struct and sn of its last item in
    // the reply; questionItems keeps every item of a question under its id.
    QString replyPaperID;
    QMap<int, PaperStructRecord> structMap;
    QList<QString> relationIDs;
    QMap<QString, QuestionRecord> relationMap;
    QList<QString> questionIDs;
    QMap<QString, QuestionDetailRecord> detailMap;
    QMultiMap<QString, QuestionRecord> questionItems;
    QMap<QString, int> questionStruct;
    QMap<QString, int> questionSn;
};

ZUBaseExamSer::ZUBaseExamSer(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
}

// ---- paper service ---------------------------------------------------------------------------------------

bool ZUBaseExamSer::wanted(const std::function<bool()>& goOn)
{
    // A null goOn never gives the load up.
    if (!goOn || goOn())
        return true;
    qWarning() << "****the paper load was given up";
    return false;
}

int ZUBaseExamSer::getPaperInfo(const QString& paperID, const std::function<bool()>& goOn)
{
    qDebug() << "enter getPaperInfo";
    QElapsedTimer loading;
    // The clock starts before the request, so the time the reply takes also counts against
    // m_loadLimitMs.
    loading.start();
    // m_paperID is set even when the load then fails, while every other member of the model keeps
    // the previous paper.
    m_paperID = paperID;
    const TAVMemInfo* mem = TAVMemInfo::getInstance();
    QJsonObject result;
    if (!ZUExamSer::request(
            ZUExamSer::kPaperPath,
            { { "username", mem->currentTeacher.username }, { "paperID", paperID }, { "version", mem->version } },
            result, false))
        return -1;

    Paper paper;
    if (!readPaper(result, paper) || !wanted(goOn))
        return -1;
    // Every early return below destroys the store, which removes the pictures fetched so far.
    PaperPictureStore pictures; // removes what it fetched unless committed
    for (const QString& id : qAsConst(paper.questionIDs)) {
        const QuestionDetailRecord& detail = paper.detailMap[id];
        for (const auto& picture :
             { qMakePair(detail.questionUrl, detail.questionFile), qMakePair(detail.resolveUrl, detail.resolveFile) }) {
            // Each picture gets what is left of the whole budget: with a limit of 30000 ms and
            // 26000 ms gone, the next download has 4000 ms.
            const int left = m_loadLimitMs - int(loading.elapsed());
            if (left <= 0) {
                qWarning() << "****the paper took longer than" << m_loadLimitMs << "ms to load";
                return -1;
            }
            if (!pictures.download(picture.first, picture.second, left, goOn) || !wanted(goOn))
                return -1;
        }
    }
    if (!pictures.commit())
        return -1;

    m_replyPaperID = paper.replyPaperID;
    m_structMap = paper.structMap;
    m_questionIDs = paper.questionIDs;
    m_detailMap = paper.detailMap;
    m_relationIDs = paper.relationIDs;
    m_relationMap = paper.relationMap;
    m_questionStruct = paper.questionStruct;
    m_questionSn = paper.questionSn;
    m_questionItems = paper.questionItems;
    // The item count is set before resetAnswerRecords, which sizes every student's record by it.
    m_totalQ = m_relationIDs.size();
    m_questionCount = m_questionIDs.size();
    resetAnswerRecords();
    return 0;
}

bool ZUBaseExamSer::readPaper(const QJsonObject& result, Paper& paper)
{
    for (const QJsonValue& value : result.value("ksPaperStruct").toArray()) {
        const QJsonObject section = value.toObject();
        // Each section overwrites replyPaperID, so the last section's paperID is kept; sections
        // with the same structID keep the last name.
        paper.replyPaperID = section.value("paperID").toString();
        const int structID = section.value("structID").toInt();
        paper.structMap.insert(structID, { structID, section.value("structName").toString() });
    }

    // Questions are read before the items, so that each item's right answer can be found from its
    // question's answer.
    for (const QJsonValue& value : result.value("ksQuestion").toArray()) {
        const QJsonObject question = value.toObject();
        QuestionDetailRecord detail;
        detail.questionID = question.value("questionID").toString();
        const QString text = question.value("questionTextHTML").toString();
        if (text.isEmpty()) {
            qWarning() << "****error, the text_url is empty";
            return false;
        }
        const QString resolve = question.value("questionResolveHTML").toString();
        if (resolve.isEmpty()) {
            qWarning() << "****error, the resovle_url is empty";
            return false;
        }
        detail.questionUrl = PaperPictureStore::pictureUrl(text);
        detail.questionFile = PaperPictureStore::fileName(detail.questionID, QStringLiteral("Text"), text);
        detail.resolveUrl = PaperPictureStore::pictureUrl(resolve);
        detail.resolveFile = PaperPictureStore::fileName(detail.questionID, QStringLiteral("Resolve"), resolve);
        // An empty name means fileName refused the id or the extension, and the whole paper fails
        // rather than leave a picture without a file.
        if (detail.questionFile.isEmpty() || detail.resolveFile.isEmpty())
            return false;
        detail.questionAnswer = question.value("questionAnswer").toString();
        detail.subQuestions = question.value("subQuestions").toInt();
        paper.questionIDs.append(detail.questionID);
        paper.detailMap.insert(detail.questionID, detail);
    }

    for (const QJsonValue& value : result.value("ksRPaperQuestion").toArray()) {
        const QJsonObject source = value.toObject();
        QuestionRecord item;
        item.relationID = source.value("relationID").toString();
        item.paperID = source.value("paperID").toString();
        item.questionID = source.value("questionID").toString();
        item.subQuestionID = source.value("subQuestionID").toInt();
        item.structID = source.value("structID").toInt();
        item.sn = source.value("sn").toInt();
        item.scores = source.value("scores").toInt();
        item.mcsn = source.value("mcsn").toInt();
        // An item whose question is not in the reply gets an empty answer, from the default
        // record's empty questionAnswer.
        item.rightAnswer = itemRightAnswer(paper.detailMap.value(item.questionID).questionAnswer, item.subQuestionID);
        paper.relationIDs.append(item.relationID);
        paper.relationMap.insert(item.relationID, item);
        paper.questionStruct.insert(item.questionID, item.structID);
        paper.questionSn.insert(item.questionID, item.sn);
        paper.questionItems.insert(item.questionID, item);
    }

    if (paper.questionIDs.isEmpty() || paper.relationIDs.isEmpty()) {
        qWarning() << "****the paper has no questions or no answer items";
        return false;
    }
    // Keypads, answer records and saved rows all take an item's slot from its mcsn: items numbered otherwise
    // than 1, 2, ... in reply order would file answers under the wrong item.
    for (int i = 0; i < paper.relationIDs.size(); ++i) {
        // For example, three items in reply order must carry mcsn 1, 2 and 3; a reply numbered 1,
        // 3, 2 is refused whole.
        if (paper.relationMap.value(paper.relationIDs.at(i)).mcsn != i + 1) {
            qWarning() << "****the mcsn of the items is not 1, 2, ... in order";
            return false;
        }
    }
    return true;
}

QString ZUBaseExamSer::itemRightAnswer(const QString& questionAnswer, int subQuestionID)
{
    // With no "|", the whole answer serves every sub-question. Otherwise "A|BC|D" gives "BC" for
    // subQuestionID 2, and an empty answer with a warning for 0 or 4.
    if (!questionAnswer.contains('|'))
        return questionAnswer;
    const QStringList parts = questionAnswer.split('|');
    if (subQuestionID < 1 || subQuestionID > parts.size()) {
        qWarning() << "****the right answer error";
        return QString();
    }
    return parts.at(subQuestionID - 1);
}

// ---- paper model -----------------------------------------------------------------------------------------

QuestionDetailRecord ZUBaseExamSer::detailOf(int question) const
{
    // A question index outside m_questionIDs yields an empty id, and so a default record.
    return m_detailMap.value(m_questionIDs.value(question));
}

QPixmap ZUBaseExamSer::picture(const QString& fileName)
{
    // A question with no picture name gets a null pixmap without touching the disk.
    if (fileName.isEmpty())
        return QPixmap();
    return PaperPictureStore::picture(QCoreApplication::applicationDirPath() + QStringLiteral("/PaperData/")
                                      + fileName);
}

int ZUBaseExamSer::getQuestionSnByQuestion(int question) const
{
    return m_questionSn.value(m_questionIDs.value(question));
}

QString ZUBaseExamSer::getSectionTitleByQuestion(int question) const
{
    const int structID = m_questionStruct.value(m_questionIDs.value(question));
    return CodeTool::getInstance()->toChineseNumerals(structID) + "." + m_structMap.value(structID).structName;
}

bool ZUBaseExamSer::isMulByQID(int question) const
{
    qDebug() << "enter is isMulByQID";
    const QuestionDetailRecord detail = detailOf(question);
    const int n = detail.subQuestions;
    const int length = detail.questionAnswer.length();
    qDebug() << "the subCount is " << n;
    qDebug().noquote() << "the answer is " + detail.questionAnswer;
    // n single letters joined by "|" are 2n - 1 characters; anything longer has an item of several letters.
    const int singles = 2 * n - 1;
    // With n = 3, "A|B|C" is 5 characters and single, and "AB|B|C" is 6 and multiple; an answer
    // shorter than 5, or n below 1, is an error and reads as single.
    if (n >= 1 && length >= 1 && length >= singles)
        return length > singles;
    qWarning() << "****isMulByQID func error";
    return false;
}

QPixmap ZUBaseExamSer::getResolvePixmapByQuestion(int question) const
{
    return picture(detailOf(question).resolveFile);
}

QPixmap ZUBaseExamSer::getQuestionPixmapByQuestion(int question) const
{
    return picture(detailOf(question).questionFile);
}

QStringList ZUBaseExamSer::getRightAnswerListByQuestion(int question, QString& text) const
{
    const QStringList parts = detailOf(question).questionAnswer.split('|');
    // An answer "A|BC" gives the text "1、A  2、BC". An empty answer splits into one empty part, so
    // first() always has a part to read.
    text = QStringLiteral("1、") + parts.first();
    for (int k = 2; k <= parts.size(); ++k)
        text += QStringLiteral("  ") + QString::number(k) + QStringLiteral("、") + parts.at(k - 1);
    return parts;
}

int ZUBaseExamSer::optionCountFor(int question, QMap<int, int>& items) const
{
    const QString id = m_questionIDs.value(question);
    // A multimap keeps equal keys together, so the walk from the first match stops at the first
    // other key; items gains subQuestionID to mcsn for each item of the question.
    for (auto it = m_questionItems.constFind(id); it != m_questionItems.constEnd() && it.key() == id; ++it)
        items.insert(it->subQuestionID, it->mcsn);
    return m_detailMap.value(id).subQuestions;
}

QList<QuestionRecord> ZUBaseExamSer::subQuestionsByQuestion(int question) const
{
    QList<QuestionRecord> items = m_questionItems.values(m_questionIDs.value(question));
    // values() gives a key's items newest first; sorting by mcsn brings back reply order, which
    // the mcsn check makes the order of the slots.
    std::stable_sort(items.begin(), items.end(),
                     [](const QuestionRecord& a, const QuestionRecord& b) { return a.mcsn < b.mcsn; });
    return items;
}

QuestionRecord ZUBaseExamSer::getQuestionByQIndex(int item) const
{
    return m_relationMap.value(m_relationIDs.value(item));
}

QString ZUBaseExamSer::getRightAnswerByQIndex(int item) const
{
    return getQuestionByQIndex(item).rightAnswer;
}

QPixmap ZUBaseExamSer::getQuestionPixmapByQIndex(int item) const
{
    return picture(m_detailMap.value(getQuestionByQIndex(item).questionID).questionFile);
}

QPixmap ZUBaseExamSer::getResolvePixmapByQIndex(int item) const
{
    return picture(m_detailMap.value(getQuestionByQIndex(item).questionID).resolveFile);
}

void ZUBaseExamSer::resetAnswerRecords()
{
    m_answerRecords.clear();
    // One record per student of the class list, each with m_totalQ empty slots; a dovaneID listed
    // twice keeps one record.
    for (const StudentInfoRow& student : qAsConst(TAVMemInfo::getInstance()->studentList))
        m_answerRecords.insert(student.dovaneID, StudentAnswerRecord(m_totalQ));
}

// ---- scoring, statistics and saving ----------------------------------------------------------------------

QVector<QuestionRecord> ZUBaseExamSer::itemsInOrder() const
{
    QVector<QuestionRecord> items;
    items.reserve(m_relationIDs.size());
    // The mcsn check in readPaper makes position i here the item of answer slot i.
    for (const QString& id : m_relationIDs)
        items.append(m_relationMap.value(id));
    return items;
}

void ZUBaseExamSer::__clearAnswerByQIndex(int question)
{
    qDebug() << "enter __clearAnswerByQIndex";
    // The parameter is a question index: each of its items empties slot mcsn - 1 in every record,
    // and the question's time goes back to 0.
    const QList<QuestionRecord> items = subQuestionsByQuestion(question);
    for (StudentAnswerRecord& record : m_answerRecords) {
        for (const QuestionRecord& item : items)
            record.clearAnswer(item.mcsn - 1);
        record.setQuestionSeconds(question, 0);
    }
}

void ZUBaseExamSer::questionStatistics(int item, QuestionStatInfo& info) const
{
    const QString right = getRightAnswerByQIndex(item);
    for (const StudentAnswerRecord& record : m_answerRecords) {
        const QString answer = record.answerAt(item);
        // An empty answer counts as none; any other answer is right only when it equals the item's
        // right answer exactly.
        if (answer.isEmpty())
            continue;
        ++info.answeredCount;
        if (answer == right)
            ++info.rightCount;
        else
            ++info.wrongCount;
    }
    // Counts are added to info, not reset: 40 records with 30 answers give 10 unanswered.
    info.unansweredCount = m_answerRecords.size() - info.answeredCount;
}

int ZUBaseExamSer::questionReport(QList<QuestionStatInfo>& rows) const
{
    rows.clear();
    const CodeTool* code = CodeTool::getInstance();
    for (int i = 0; i < m_totalQ; ++i) {
        const int structID = getQuestionByQIndex(i).structID;
        QuestionStatInfo row;
        row.number = i + 1;
        row.sectionNumeral = code->toChineseNumerals(structID);
        row.sectionName = m_structMap.value(structID).structName;
        questionStatistics(i, row);
        rows.append(row);
    }
    // Items with the most wrong answers come first, then those most often left unanswered, then
    // paper order.
    std::sort(rows.begin(), rows.end(), [](const QuestionStatInfo& a, const QuestionStatInfo& b) {
        if (a.wrongCount != b.wrongCount)
            return a.wrongCount > b.wrongCount;
        if (a.unansweredCount != b.unansweredCount)
            return a.unansweredCount > b.unansweredCount;
        return a.number < b.number;
    });
    return 0;
}

void ZUBaseExamSer::scoreRecord(const StudentAnswerRecord& record, const QVector<QuestionRecord>& items,
                                StuRankingInfo& info)
{
    // A record with no time counts as a whole day, 86400 seconds, so among equal counts it ranks
    // after every student who has a time.
    info.usedTime = record.usedTime() == 0 ? 86400 : record.usedTime();
    const QVector<QString>& answers = record.answers();
    for (int i = 0; i < answers.size(); ++i) {
        if (answers.at(i).isEmpty()) {
            ++info.unansweredCount;
            continue;
        }
        ++info.answeredCount;
        // An answer beyond the paper's items counts as answered but can never score.
        if (i < items.size() && answers.at(i) == items.at(i).rightAnswer) {
            ++info.rightCount;
            info.score += items.at(i).scores;
        }
    }
}

void ZUBaseExamSer::computeStudentScore(const QString& dovaneID, StuRankingInfo& info) const
{
    scoreRecord(m_answerRecords.value(dovaneID), itemsInOrder(), info);
}

int ZUBaseExamSer::studentReport(QList<StuRankingInfo>& rows) const
{
    const QVector<QuestionRecord> items = itemsInOrder();
    const QMap<QString, StudentInfoRow>& roster = TAVMemInfo::getInstance()->studentMap;
    // rows is appended to, not cleared; a student missing from the roster gets an empty name.
    for (auto it = m_answerRecords.constBegin(); it != m_answerRecords.constEnd(); ++it) {
        StuRankingInfo row;
        row.name = roster.value(it.key()).name;
        scoreRecord(it.value(), items, row);
        rows.append(row);
    }
    // Equal students keep their dovaneID order.
    std::stable_sort(rows.begin(), rows.end(), [](const StuRankingInfo& a, const StuRankingInfo& b) {
        // Most right answers first; equal counts put the shorter time first.
        if (a.rightCount != b.rightCount)
            return a.rightCount > b.rightCount;
        return a.usedTime < b.usedTime;
    });
    return 0;
}

QList<OptionNamesInfo> ZUBaseExamSer::getAnswerNamesByQIndex(int item, int maxOptions) const
{
    OptionNamesInfo unanswered { tr("未作答"), {} };
    QMap<QString, OptionNamesInfo> byAnswer;
    const QMap<QString, StudentInfoRow>& roster = TAVMemInfo::getInstance()->studentMap;
    for (auto it = m_answerRecords.constBegin(); it != m_answerRecords.constEnd(); ++it) {
        const QString name = roster.value(it.key()).name;
        const QString answer = it.value().answerAt(item);
        if (answer.isEmpty()) {
            unanswered.names.append(name);
            continue;
        }
        // Students with the same answer share one entry, keyed by the answer text.
        OptionNamesInfo& entry = byAnswer[answer];
        entry.option = answer;
        entry.names.append(name);
    }

    const auto bySize
        = [](const OptionNamesInfo& a, const OptionNamesInfo& b) { return a.names.size() > b.names.size(); };
    QList<OptionNamesInfo> options = byAnswer.values();
    std::stable_sort(options.begin(), options.end(), bySize);
    OptionNamesInfo other { tr("其他"), {} };
    // A negative maxOptions keeps every answer. With answers A:10, B:5, C:2, D:1 and maxOptions 2,
    // C and D go into the other entry (3 names), and the result is the unanswered entry, the other
    // entry, B, then A.
    if (maxOptions >= 0) {
        while (options.size() > maxOptions)
            other.names += options.takeAt(maxOptions).names;
    }
    // The second sort turns the order round, smallest first, so the prepended entries lead.
    std::stable_sort(options.begin(), options.end(),
                     [&](const OptionNamesInfo& a, const OptionNamesInfo& b) { return bySize(b, a); });
    if (!other.names.isEmpty())
        options.prepend(other);
    if (!unanswered.names.isEmpty())
        options.prepend(unanswered);
    return options;
}

bool ZUBaseExamSer::saveExamStudents(QSqlDatabase db, int examID) const
{
    return quizRows().writeStudents(db, examID);
}

bool ZUBaseExamSer::saveStudentAnswers(QSqlDatabase db, const QString& dovaneID, const StudentAnswerRecord& record,
                                       int examID) const
{
    // Writes the rows of one student only, the same rows quizRows makes for each student.
    return QuizRows::writeAnswers(db, examID, studentRows(dovaneID, record));
}

QuizRows ZUBaseExamSer::quizRows() const
{
    QuizRows rows;
    rows.quiz = m_examRow;
    for (auto it = m_answerRecords.constBegin(); it != m_answerRecords.constEnd(); ++it)
        rows.students.append(studentRows(it.key(), it.value()));
    return rows;
}

QuizRows::Student ZUBaseExamSer::studentRows(const QString& dovaneID, const StudentAnswerRecord& record) const
{
    QuizRows::Student student;
    student.row = { dovaneID, 0, record.usedTime() };
    // A record of another length than the paper is cut to the shorter of the two.
    const int items = qMin(record.count(), m_relationIDs.size());
    for (int i = 0; i < items; ++i) {
        const QuestionRecord item = getQuestionByQIndex(i);
        QuizRows::Answer answer;
        // Times go as plain text, or empty for none: the table binds them, an empty one as NULL.
        answer.row = { 0,
                       0,
                       dovaneID,
                       record.answers().at(i),
                       item.subQuestionID,
                       item.sn,
                       item.questionID,
                       item.structID,
                       item.mcsn,
                       record.answerTimes().at(i) };
        const QStringList entries = record.answerHistory(i);
        const QStringList times = record.timeHistory(i);
        // History entries are numbered from 1; a missing time gives an empty text.
        for (int j = 0; j < entries.size(); ++j)
            answer.history.append({ 0, 0, j + 1, entries.at(j), times.value(j) });
        student.answers.append(answer);
    }
    return student;
}

// ---- shared by the quiz services -------------------------------------------------------------------------

QString ZUBaseExamSer::nowText()
{
    // Local time, to the second.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ZUBaseExamSer::receiverSerial()
{
    ZUHdApi* api = ZUHdManager::getInstance()->currentApi();
    // Empty when no receiver is current.
    return api ? api->serialNumber() : QString();
}

QString ZUBaseExamSer::studentOfKeypad(const StudentInfo& stuInfo)
{
    const QMap<QString, QString>& keypads = TAVMemInfo::getInstance()->snMap;
    // A press marked "Rush" belongs to no student; an unknown keypad also gives an empty id.
    if (stuInfo.data == QLatin1String("Rush"))
        return QString();
    return keypads.value(QString::number(stuInfo.keypadId));
}

StudentAnswerRecord* ZUBaseExamSer::takeAnswer(const QString& dovaneID, int slot, const QString& data, int& answered)
{
    // A slot is an item index, 0 to m_totalQ - 1; the warning shows it counted from 1.
    if (slot < 0 || slot >= m_totalQ) {
        qWarning().noquote()
            << QString("****the answer of %1 names item %2 outside the paper").arg(dovaneID).arg(slot + 1);
        return nullptr;
    }
    const auto record = m_answerRecords.find(dovaneID);
    if (record == m_answerRecords.end()) {
        qWarning().noquote() << "****no answer record for " + dovaneID + ", the answer is dropped";
        return nullptr;
    }
    const QString answer = keypadAnswer(data);
    if (answer.isEmpty()) {
        // Only non-empty data can come out empty here, by being too long, and only that case is
        // warned of.
        if (!data.isEmpty())
            qWarning().noquote() << "****the answer of " + dovaneID + " is longer than any answer, it is dropped";
        return nullptr; // an empty press answers nothing
    }
    record->recordAnswer(slot, answer, answered);
    // The pointer is into m_answerRecords and holds while that map is not changed.
    return &record.value();
}

QString ZUBaseExamSer::keypadAnswer(const QString& data)
{
    if (data.size() > kLongestAnswer)
        return QString();
    // A number ("12", "3.5", "-2") is the value keyed, in its order; choice letters count once each, in order.
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    // So "3.", ".5" and "-2" stay as keyed, while "1.2.3" goes to the choice letters.
    if (number.match(data).hasMatch())
        return data;
    return CodeTool::getInstance()->sortedDistinctChars(data);
}

void ZUBaseExamSer::logState(const char* operation) const
{
    qDebug() << operation;
    qDebug() << "the exam state is: " << m_state;
}

void ZUBaseExamSer::stampQuizStart()
{
    m_examRow.localRecordID = TAVMemInfo::getInstance()->currentRecord.localRecordID;
    m_lessonUUID = TAVMemInfo::getInstance()->currentRecord.UUID;
    m_examRow.startTime = nowText();
    // The paper id saved is the one the reply gave, not the one asked for.
    m_examRow.paperID = m_replyPaperID;
    m_examRow.status = 0;
}

void ZUBaseExamSer::runCountdown()
{
    // State 1 is answering, and the timer ticks once a second.
    m_state = 1;
    m_timer->start(1000);
    ZUSound::getInstance()->playStartAnswer();
}

void ZUBaseExamSer::countDown(int& seconds)
{
    seconds = qMax(0, seconds - 1);
    // The sound plays on the ticks that leave 5 down to 1: 6 to 5 plays, 1 to 0 does not, and 0
    // stays at 0.
    if (seconds >= 1 && seconds <= 5)
        ZUSound::getInstance()->playCountdown();
}

void ZUBaseExamSer::pauseExam()
{
    logState("enter pauseExam");
    // Only a running exam can pause, which sets state 2.
    if (m_state != 1) {
        qWarning() << "****the exam state is error";
        return;
    }
    m_state = 2;
    m_timer->stop();
    ZUSound::getInstance()->playSuspendAnswer();
}

bool ZUBaseExamSer::quitExam()
{
    logState("enter quitExam");
    // An exam already at state 0 counts as quit; any state but 3 saves nothing.
    if (m_state != 3)
        return m_state == 0;
    m_timer->stop();
    stopReceiver();
    m_examRow.endTime = nowText();
    // The writer keeps it, on the side record too, until the file has taken it whole; the teacher hears from it
    // only when the file does not take it at once.
    ZUExamSaveNotice::getInstance();
    // The notice object is made just above, its value unused, so it exists before the write is
    // handed over.
    TavWriteBehind::getInstance()->hand(TavQuizWrite::make(quizRows(), m_lessonUUID));
    m_state = 0;
    return true;
}

void ZUBaseExamSer::stopReceiver()
{
    // Nothing is stopped when no receiver is current.
    if (ZUHdApi* api = ZUHdManager::getInstance()->currentApi())
        api->stopQuiz();
}
