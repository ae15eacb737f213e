/*
 * Keeps notes per family of rows in a TEMP table of the connection: which row a token took (what
 * 0), which rows share a signature (what 1), and which groups were read from the file (what 2).
 * find() reads a group through its Loader only when no what-2 note exists, notes each row of it
 * that no token has taken, and then answers from the notes. take(), drop() and add() keep the
 * notes in step with later writes. ready() runs first, since the table may be gone.
 */
#include "TavAlikeRows.h"

#include "TavStatement.h"

#include <QCryptographicHash>
#include <QMap>

#include <algorithm>

TavAlikeRows::TavAlikeRows(const char* family)
    : m_family(QLatin1String(family))
{
}

QByteArray TavAlikeRows::signature(const QByteArray& group, QStringList members)
{
    // Sorting and dropping repeats make the signature the same for any order or repetition:
    // {"b","a","a"} hashes like {"a","b"}.
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(group);
    for (const QString& member : qAsConst(members)) {
        // Each member behind its length: no two lists of members read alike.
        const QByteArray bytes = member.toUtf8();
        // For example ["ab","c"] feeds "2:ab1:c" and ["a","bc"] feeds "1:a2:bc".
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result();
}

bool TavAlikeRows::load(TavStatement& st, const QByteArray& group, const Member& member,
                        QHash<int, QByteArray>* signatures)
{
    // However many rows alike, the driver keeps none of them.
    st.setForwardOnly();
    if (!st.exec())
        return false;
    QHash<int, QMap<QString, QString>> members;
    QSqlQuery& read = st.query();
    while (read.next()) {
        // operator[] makes an entry for the id even when its key is NULL, so a row without members
        // still gets a signature of its group alone.
        QMap<QString, QString>& of = members[read.value(0).toInt()];
        if (!read.value(1).isNull())
            of.insert(read.value(1).toString(), member(read));
    }
    // A read that broke off gives no group: a row missing from it would be written again.
    if (read.lastError().isValid())
        return false;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        signatures->insert(it.key(), signature(group, it.value().values()));
    return true;
}

bool TavAlikeRows::ready(QSqlDatabase db) const
{
    // what: 0 a row a token took (key: the token), 1 a row alike to others (key: its signature), 2 a group asked of
    // the file (key: the group).
    TavStatement table(db,
                       QStringLiteral("create temp table if not exists tavAlikeNotes (family text, what integer, "
                                      "key blob, id integer, primary key (family, what, key, id)) without rowid"));
    TavStatement ids(db,
                     QStringLiteral("create index if not exists temp.tavAlikeNoteIds on tavAlikeNotes (family, "
                                    "what, id)"));
    return table.exec() && ids.exec();
}

QString TavAlikeRows::takenExpression()
{
    return QStringLiteral("(select id from tavAlikeNotes where family = ? and what = 0 and key = ?)");
}

void TavAlikeRows::bindTaken(TavStatement& st, const QString& token) const
{
    st.bind(m_family).bind(token);
}

bool TavAlikeRows::taken(QSqlDatabase db, const QString& token, int* id) const
{
    *id = -1;
    TavStatement st(db, QStringLiteral("select ") + takenExpression());
    bindTaken(st, token);
    if (!st.exec())
        return false;
    // The scalar subquery always yields one row, NULL when no token note matches, so the NULL
    // check is what leaves -1.
    if (st.query().next() && !st.query().value(0).isNull())
        *id = st.query().value(0).toInt();
    return true;
}

bool TavAlikeRows::take(QSqlDatabase db, const QString& token, int id) const
{
    TavStatement st(db,
                    QStringLiteral("insert or ignore into tavAlikeNotes (family, what, key, id) values (?, 0, ?, "
                                   "?)"));
    st.bind(m_family).bind(token).bind(id);
    return st.exec();
}

bool TavAlikeRows::find(QSqlDatabase db, const QByteArray& group, const QByteArray& signature, const Loader& load,
                        int* id) const
{
    *id = -1;
    TavStatement asked(db, QStringLiteral("select 1 from tavAlikeNotes where family = ? and what = 2 and key = ?"));
    asked.bind(m_family).bind(group);
    if (!asked.exec())
        return false;
    if (!asked.query().next()) {
        QHash<int, QByteArray> rows;
        if (!load(&rows))
            return false;
        // A row a token has already taken gets no what-1 note, so find() never offers it.
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            TavStatement note(db,
                              QStringLiteral("insert or ignore into tavAlikeNotes (family, what, key, id) select "
                                             "?, 1, ?, ? where not exists (select 1 from tavAlikeNotes where "
                                             "family = ? and what = 0 and id = ?)"));
            note.bind(m_family).bind(it.value()).bind(it.key()).bind(m_family).bind(it.key());
            if (!note.exec())
                return false;
        }
        // The group is marked only after every row was noted. A failure before this leaves it
        // unmarked, so the next find() reads it again, and insert or ignore absorbs the rows noted
        // already.
        TavStatement mark(db, QStringLiteral("insert into tavAlikeNotes (family, what, key, id) values (?, 2, ?, 0)"));
        mark.bind(m_family).bind(group);
        if (!mark.exec())
            return false;
    }
    // Of several alike rows the lowest id is given: with ids 7 and 3 under one signature it gives
    // 3, and once drop() removes that note the next call gives 7.
    TavStatement first(db,
                       QStringLiteral("select id from tavAlikeNotes where family = ? and what = 1 and key = ? "
                                      "order by id limit 1"));
    first.bind(m_family).bind(signature);
    if (!first.exec())
        return false;
    if (first.query().next())
        *id = first.query().value(0).toInt();
    return true;
}

bool TavAlikeRows::drop(QSqlDatabase db, const QByteArray& signature, int id) const
{
    TavStatement st(db,
                    QStringLiteral("delete from tavAlikeNotes where family = ? and what = 1 and key = ? and id = "
                                   "?"));
    st.bind(m_family).bind(signature).bind(id);
    return st.exec();
}

bool TavAlikeRows::add(QSqlDatabase db, const QByteArray& group, const QByteArray& signature, int id) const
{
    // A group not yet marked is skipped, because its first find() reads it from the file with this
    // row in it.
    TavStatement st(db,
                    QStringLiteral("insert or ignore into tavAlikeNotes (family, what, key, id) select ?, 1, ?, ? "
                                   "where exists (select 1 from tavAlikeNotes where family = ? and what = 2 and "
                                   "key = ?)"));
    st.bind(m_family).bind(signature).bind(id).bind(m_family).bind(group);
    return st.exec();
}
