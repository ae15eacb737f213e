#pragma once

// Makes the database file with its tables and default rows.
class TavFileCreate
{
public:
    // Makes a missing file with its tables and default rows, all in one transaction; an empty file (a creation
    // cut off) gets them the same way. A creation that fails is rolled back, and a file this call made is
    // removed, so the next start tries again. Whatever else stands at the path (a database, a link, a folder)
    // is left untouched. False only when the tables could not be made.
    static bool create();

private:
    static bool makeSchema();
};
