#pragma once

#include <QString>

// Stand-in for granting everyone full access to the database file on Windows: here the file gets read
// and write permission for every class of user (owner, group, others) that may enter its directory.
// Only file permissions are changed, on the file as it was opened; no program is started.
class TavAccess
{
public:
    // False when the file is missing or its permissions cannot be changed. A link at the file's name (an
    // administrator's file kept elsewhere, or another user's trap) is never followed: what it points to keeps the
    // rights its owner gave it, the log says so, and that is no failure.
    static bool grantReadWrite(const QString& filePath);
};
