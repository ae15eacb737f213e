#pragma once

#include "QuizRows.h"
#include "TavWrite.h"
#include "TavWriteKind.h"

#include <QString>

// A quiz that has ended: its row, and every student's time, answers and answer histories. The file holds it once:
// a quiz is identified there by its lesson, its start and end and its paper. Its answers come no later than its
// end; a quiz taken question by question stamps its start at each question, so its answers, and the seconds its
// students used, may come before its start.
namespace TavQuizWrite {

extern const TavWriteKind kind;

// rows.quiz.localRecordID is the lesson; the ids of the rows are not taken.
TavWrite make(const QuizRows& rows, const QString& lessonUUID);

} // namespace TavQuizWrite
