#pragma once

#include "TavStatement.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

// The rows of the file that nothing but their fields and members identify (a round kept whole, a sign-in), looked
// up by a key, however many alike rows a record brings: the rows of a group (the fields that find them) are asked of
// the file once, each noted under its signature (the group and its members), and every later look is through that
// note. The notes live in TEMP tables of the writer's connection: they go with its transaction, so that a try taken
// back takes back what it noted, and with the connection, so that a file opened anew is asked afresh.
class TavAlikeRows
{
public:
    // family: what kind of row ("round", "signIn").
    explicit TavAlikeRows(const char* family);

    // The signature of a row: its group and its members, whatever their order.
    static QByteArray signature(const QByteArray& group, QStringList members);

    // Makes the notes' table on the connection where it is not (a try taken back took it away); called once before
    // the looks of a write. False when it cannot be made.
    bool ready(QSqlDatabase db) const;

    // The row a token took (a round kept whole by its token): -1 when none. False when it cannot be read.
    bool taken(QSqlDatabase db, const QString& token, int* id) const;
    // Notes that token took the row: no other write finds it.
    bool take(QSqlDatabase db, const QString& token, int id) const;
    // What taken() asks, as part of a statement that asks more at once: the row's id or NULL; bindTaken() binds
    // its values where it stands.
    static QString takenExpression();
    void bindTaken(TavStatement& st, const QString& token) const;

    // Gives the signature of each row of a group (by id), as the file holds them; false when it cannot be read.
    using Loader = std::function<bool(QHash<int, QByteArray>* signatures)>;
    // A member of a row, made from the read at that row.
    using Member = std::function<QString(const QSqlQuery& read)>;
    // What a Loader gives, from one read, bound and not run yet: each of its rows gives a row's id, then the key of
    // one of its members (NULL for a row without members), of which member() makes the member; a later member of a
    // row under the same key takes the place of the earlier.
    static bool load(TavStatement& st, const QByteArray& group, const Member& member,
                     QHash<int, QByteArray>* signatures);
    // The first row alike to signature that no token has taken: -1 when none. The group is asked of the file the
    // first time only. False when a statement failed.
    bool find(QSqlDatabase db, const QByteArray& group, const QByteArray& signature, const Loader& load, int* id) const;
    // The row is taken now: find() gives it no more.
    bool drop(QSqlDatabase db, const QByteArray& signature, int id) const;
    // A row written now joins its group's rows, when the group has been asked of the file already.
    bool add(QSqlDatabase db, const QByteArray& group, const QByteArray& signature, int id) const;

private:
    QString m_family;
};
