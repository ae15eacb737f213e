#pragma once

#include <QObject>
#include <QString>

template<typename T> class TavSingleton;

// Tells the teacher, in a notice that closes by itself, when a quiz that has been left could not go into the
// database file at once: why, and that its results are kept and go in by themselves; once for a lesson's quizzes
// while the file refuses them, again when they are no longer safe beyond the program's end.
class ZUExamSaveNotice : public QObject
{
    Q_OBJECT
public:
    static ZUExamSaveNotice* getInstance();

private:
    friend class TavSingleton<ZUExamSaveNotice>;
    ZUExamSaveNotice();

    // The words for a quiz the file refused for cause; recorded tells whether the next start has it.
    static QString text(int cause, bool recorded);
    // How long the notice stays.
    static constexpr int kSeconds = 10;
};
