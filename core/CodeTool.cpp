/*
 * Gathers small helpers: an MD5 hex digest, digit-by-digit Chinese numerals from a table the
 * constructor fills, a string's distinct characters in sorted order, folder creation and removal,
 * timestamped debug logging and centring a widget on the primary screen. Only toChineseNumerals
 * and sortedDistinctChars depend on instance state.
 */
#include "CodeTool.h"

#include "TavOwnFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

CodeTool::CodeTool()
{
    // "0" has its own numeral so that 10 and 1 stay apart.
    m_digits.insert("0", QStringLiteral("〇"));
    m_digits.insert("1", QStringLiteral("一"));
    m_digits.insert("2", QStringLiteral("二"));
    m_digits.insert("3", QStringLiteral("三"));
    m_digits.insert("4", QStringLiteral("四"));
    m_digits.insert("5", QStringLiteral("五"));
    m_digits.insert("6", QStringLiteral("六"));
    m_digits.insert("7", QStringLiteral("七"));
    m_digits.insert("8", QStringLiteral("八"));
    m_digits.insert("9", QStringLiteral("九"));
}

QString CodeTool::md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString CodeTool::toChineseNumerals(int n) const
{
    // Each decimal digit maps separately, so 105 gives 一〇五; a minus sign has no table entry and
    // adds nothing, so -12 gives 一二.
    const QString digits = QString::number(n, 10);
    QString numerals;
    for (const QChar c : digits) {
        numerals += m_digits.value(QString(c));
    }
    return numerals;
}

QString CodeTool::sortedDistinctChars(const QString& text) const
{
    QString seen;
    QStringList chars;
    // Keeps first occurrences only, then sorts by code unit: "banana" gives "abn", and capitals
    // come before lowercase letters.
    for (const QChar c : text) {
        if (!seen.contains(c, Qt::CaseSensitive)) {
            seen += c;
            chars << QString(c);
        }
    }
    chars.sort(Qt::CaseSensitive);
    return chars.join(QString());
}

QString CodeTool::ensureDir(const QString& path)
{
    QString absolute = QDir(path).absolutePath();
    QDir dir(absolute);
    if (!dir.exists()) {
        // Only the last folder level is made, and the path is returned with a trailing slash
        // whether or not mkdir succeeded.
        dir.mkdir(absolute);
    }
    if (!absolute.endsWith('/')) {
        absolute += '/';
    }
    return absolute;
}

void CodeTool::removeDirRecursively(const QString& path, bool removeSelf)
{
    // An empty path would mean the current folder, usually the program directory.
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo folder(QDir(path).absolutePath());
    // The handle is on the containing folder so that removeSelf can delete the folder itself by
    // name.
    const TavOwnFolder parent(folder.absolutePath());
    if (removeSelf) {
        parent.remove(folder.fileName());
    } else {
        TavOwnFolder(parent, folder.fileName()).empty();
    }
}

void CodeTool::logWithTime(const QString& message)
{
    // The timestamp follows the message directly, with no separator.
    qDebug().noquote() << message + QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
}

QRect CodeTool::centerOnDesktop(QWidget* widget)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // With no screen the widget is left where it is.
        return QRect();
    }
    const QRect available = screen->availableGeometry();
    if (widget) {
        // Halving then truncating: 1921 available and an 800-wide widget give 560.
        const int x = static_cast<int>((available.width() - widget->width()) / 2.0);
        const int y = static_cast<int>((available.height() - widget->height()) / 2.0);
        widget->move(x, y);
    }
    return available;
}
