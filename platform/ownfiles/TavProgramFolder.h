#pragma once

#include <QString>

class TavOwnFolder;

// The folder the program runs from, fixed once as it starts: every path the program writes is built from it. The
// application's own answer is empty while the application is torn down, and a path built from that lands at the
// root of the file system.
class TavProgramFolder
{
public:
    // The first call wins; main() makes it before anything is written.
    static void fix(const QString& path);
    // The folder fixed; fixed from the running application at the first call when main() did not (a test), empty
    // when there is none.
    static QString path();
    // path() + "/" + relative; empty without a folder, never a path from the root.
    static QString filePath(const QString& relative);
    // The folder at path(), opened at the first call that knows the path and held until the process ends; an
    // invalid folder while no path is known.
    static const TavOwnFolder& folder();
};
