/*
 * Checks in one pass that a byte range is a single JSON object of bounded shape, without building
 * any value. A recursive descent moves m_at toward m_end, counts values and containers, and stops
 * at the first problem, whose reason fail() keeps. Keys must be plain letters, unique in their
 * object and limited in length and count, and kMaxDepth limits nesting. For each key of the outer
 * object, the text of a string value without escapes is kept for outerText().
 */
#include "TavJsonShape.h"

#include <cstring>

TavJsonShape::TavJsonShape(const char* json, int size)
    : m_at(json)
    , m_end(json + size)
{
    skipSpace();
    if (m_at == m_end || *m_at != '{') {
        fail("not an object");
        return;
    }
    // object() records its own failure; only a good object goes on to the check for trailing
    // bytes.
    if (!object(1))
        return;
    skipSpace();
    if (m_at != m_end)
        fail("more after its end");
}

QByteArray TavJsonShape::outerText(const char* key) const
{
    // A key that was never given yields an empty array.
    for (int i = 0; i < m_outerCount; ++i) {
        if (m_outer[i].key == key)
            return m_outer[i].text;
    }
    return QByteArray();
}

bool TavJsonShape::fail(const char* why)
{
    // Only the first reason is kept, and the innermost call fails first, so that reason names the
    // innermost cause. Returning false lets callers write return fail(...).
    if (m_problem.isEmpty())
        m_problem = QLatin1String(why);
    return false;
}

void TavJsonShape::skipSpace()
{
    // Only space, tab and carriage return are skipped; a line feed between tokens is not, and
    // leads to a failure.
    while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\r'))
        ++m_at;
}

bool TavJsonShape::value(int depth)
{
    skipSpace();
    if (m_at == m_end)
        return fail("cut short");
    ++m_values;
    switch (*m_at) {
    case '{':
        return object(depth + 1);
    case '[':
        return array(depth + 1);
    case '"':
        return string();
    case 't':
        return word("true");
    case 'f':
        return word("false");
    case 'n':
        return word("null");
    // Anything else is tried as a number, whose first failing check reports "not a value".
    default:
        return number();
    }
}

bool TavJsonShape::object(int depth)
{
    if (depth > kMaxDepth)
        return fail("nested deeper than an entry");
    ++m_containers;
    ++m_at; // {
    // Keys stay as pointers into the input with their lengths, so the duplicate check compares
    // bytes without copying: {"a":1,"a":2} fails at the second "a".
    const char* keys[kMaxKeys];
    int lengths[kMaxKeys];
    int count = 0;
    skipSpace();
    if (m_at != m_end && *m_at == '}') {
        ++m_at;
        return true;
    }
    for (;;) {
        skipSpace();
        if (m_at == m_end || *m_at != '"')
            return fail("a key that is not a text");
        // A key is a plain word: no escape gives the same key in other letters.
        const char* key = ++m_at;
        while (m_at != m_end && ((*m_at >= 'a' && *m_at <= 'z') || (*m_at >= 'A' && *m_at <= 'Z')))
            ++m_at;
        const int length = int(m_at - key);
        if (m_at == m_end || *m_at != '"' || length == 0 || length > kMaxKeyLength)
            return fail("a key that is not a word");
        ++m_at;
        if (count == kMaxKeys)
            return fail("an object of more keys than an entry has");
        for (int i = 0; i < count; ++i) {
            if (lengths[i] == length && std::memcmp(keys[i], key, size_t(length)) == 0)
                return fail("a key given twice");
        }
        keys[count] = key;
        lengths[count++] = length;
        // {"a":1} leaves m_values at 2: one for the key and one for the 1, while the outer object
        // itself is not counted.
        ++m_values;
        skipSpace();
        if (m_at == m_end || *m_at != ':')
            return fail("a key without a value");
        ++m_at;
        skipSpace();
        const char* start = m_at;
        if (!value(depth))
            return false;
        if (depth == 1) {
            Outer& outer = m_outer[m_outerCount++];
            outer.key = QByteArray(key, length);
            // Text is taken only from a string with no backslash. start and m_at enclose the
            // quotes, so "abc" (5 bytes) gives the 3 bytes abc.
            bool plain = *start == '"' && std::memchr(start, '\\', size_t(m_at - start)) == nullptr;
            if (plain)
                outer.text = QByteArray(start + 1, int(m_at - start) - 2);
        }
        skipSpace();
        if (m_at == m_end)
            return fail("cut short");
        if (*m_at == '}') {
            ++m_at;
            return true;
        }
        if (*m_at != ',')
            return fail("no comma between values");
        ++m_at;
    }
}

bool TavJsonShape::array(int depth)
{
    if (depth > kMaxDepth)
        return fail("nested deeper than an entry");
    ++m_containers;
    ++m_at; // [
    skipSpace();
    if (m_at != m_end && *m_at == ']') {
        ++m_at;
        return true;
    }
    for (;;) {
        if (!value(depth))
            return false;
        skipSpace();
        if (m_at == m_end)
            return fail("cut short");
        if (*m_at == ']') {
            ++m_at;
            return true;
        }
        if (*m_at != ',')
            return fail("no comma between values");
        ++m_at;
    }
}

bool TavJsonShape::string()
{
    ++m_at; // "
    while (m_at != m_end) {
        const unsigned char c = static_cast<unsigned char>(*m_at++);
        if (c == '"')
            return true;
        if (c < 0x20)
            return fail("a control character in a text");
        if (c != '\\')
            continue;
        if (m_at == m_end)
            break;
        const char escaped = *m_at++;
        if (escaped == 'u') {
            for (int i = 0; i < 4; ++i, ++m_at) {
                // strchr also finds the terminating NUL of its set, so without the extra check a
                // zero byte would pass here and in the escape check below.
                if (m_at == m_end || !std::strchr("0123456789abcdefABCDEF", *m_at) || *m_at == '\0')
                    return fail("a broken escape in a text");
            }
        } else if (!std::strchr("\"\\/bfnrt", escaped) || escaped == '\0') {
            return fail("a broken escape in a text");
        }
    }
    // Input that ends inside a text, or right after a backslash, lands here.
    return fail("cut short");
}

bool TavJsonShape::number()
{
    const char* start = m_at;
    const auto digits = [this] {
        const char* first = m_at;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        return m_at != first;
    };
    if (m_at != m_end && *m_at == '-')
        ++m_at;
    if (!digits())
        return fail("not a value");
    if (m_at != m_end && *m_at == '.') {
        ++m_at;
        if (!digits())
            return fail("not a number");
    }
    if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
            ++m_at;
        if (!digits())
            return fail("not a number");
    }
    // Longer than any number an entry holds.
    return m_at - start <= 32 || fail("a number of too many digits");
}

bool TavJsonShape::word(const char* literal)
{
    const size_t length = std::strlen(literal);
    // The length is checked first so memcmp never reads past m_end: "nul" at the very end fails as
    // "not a value".
    if (size_t(m_end - m_at) < length || std::memcmp(m_at, literal, length) != 0)
        return fail("not a value");
    m_at += length;
    return true;
}
