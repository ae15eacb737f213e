#pragma once

#include <QString>

#include <cerrno>

// What failed, followed by the system's words for errno as the failing call left it.
inline QString systemError(const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, qt_error_string(errno));
}
