#pragma once

#include <QByteArray>
#include <QString>

// The shape of a line of JSON, read without a JSON parser: one object, nested no deeper than an entry of the side
// record is, whose objects give each key once and only as a plain word, and how many values (keys counted) a parser
// would make of it. Qt's parser keeps every value it drops for a key given again for as long as the process lives,
// and takes some twenty bytes for each value it makes: a line is shaped so before it meets the parser.
class TavJsonShape
{
public:
    TavJsonShape(const char* json, int size);

    bool isSound() const { return m_problem.isEmpty(); }
    // What is not, for the log.
    QString problem() const { return m_problem; }
    // Values, keys and containers.
    int values() const { return m_values; }
    // Objects and lists: each costs the parser far more than a value.
    int containers() const { return m_containers; }
    // The text of a string the outer object gives under key (without escapes); empty when it gives none.
    QByteArray outerText(const char* key) const;

    static constexpr int kMaxDepth = 8;
    static constexpr int kMaxKeys = 16;
    static constexpr int kMaxKeyLength = 32;

private:
    bool value(int depth);
    bool object(int depth);
    bool array(int depth);
    // A string; at its end the closing quote is read.
    bool string();
    bool number();
    bool word(const char* literal);
    void skipSpace();
    bool fail(const char* why);

    const char* m_at;
    const char* m_end;
    int m_values = 0;
    int m_containers = 0;
    QString m_problem;
    // The outer object's keys with their plain text values.
    struct Outer
    {
        QByteArray key;
        QByteArray text;
    };
    Outer m_outer[kMaxKeys];
    int m_outerCount = 0;
};
