#pragma once

#include "SignInfoRow.h"
#include "TavWrite.h"
#include "TavWriteKind.h"

#include <QMap>
#include <QString>

// A sign-in that has ended: its row, ended, with the students who signed in, each once and no later than its end
// (a student signed in earlier in the lesson keeps his time in the next sign-in). The file holds it once: a sign-in
// is identified there by its lesson, its start and end, its receiver and its students.
namespace TavSignInWrite {

extern const TavWriteKind kind;

// row.localRecordID is the lesson; signedStudents maps each student to the time he signed in.
TavWrite make(const SignInfoRow& row, const QMap<QString, QString>& signedStudents, const QString& lessonUUID);

} // namespace TavSignInWrite
