#pragma once

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

// A folder of the program's own, in a folder that every user of the PC may write, held by its descriptor. What the
// program makes, opens, empties and removes there goes through it: every name is reached relative to the
// descriptor and never through a link, a file is made new and exclusively, rights change on what was opened. What
// stands in the way of one of the program's names (a link, a folder where a file belongs, a file where a folder
// belongs) is removed as itself, a folder set aside under a name of its own, each logged once, and the work goes
// on: a planted name never reaches outside the folder, nor stops the teacher.
class TavOwnFolder
{
public:
    // What stood at a name opened as a file of the program's own.
    enum class Found {
        Nothing,
        Own, // a plain file with no other name
        Link,
        Other, // a folder, a pipe, a file with another name elsewhere
        Refused // a plain file the system would not open (its rights)
    };
    // How the steps of a folder's path are made.
    enum class Make {
        None, // every step must stand as a real folder
        Missing, // missing steps are made; anything else in the way makes the folder invalid
        InPlace // missing steps are made, and what stands in the way of one is cleared for it
    };
    // How often a name taken again meanwhile is cleared before the work gives up.
    static constexpr int kTries = 8;
    // What follows a name set aside, before the date and time: setAside() names what it moves that way.
    static constexpr char kSetAsideInfix[] = ".set-aside-";

    TavOwnFolder() = default;
    // The folder at path, reached as the path leads: the caller chose it.
    explicit TavOwnFolder(const QString& path);
    // The folder at relativePath below parent, each step a real folder, never a link; invalid when a step is not
    // one and make does not make it. An empty path gives parent again.
    TavOwnFolder(const TavOwnFolder& parent, const QString& relativePath, Make make = Make::None, mode_t mode = 0777);
    ~TavOwnFolder();
    TavOwnFolder(TavOwnFolder&& other) noexcept;
    TavOwnFolder& operator=(TavOwnFolder&& other) noexcept;
    TavOwnFolder(const TavOwnFolder&) = delete;
    TavOwnFolder& operator=(const TavOwnFolder&) = delete;

    // A folder new below parent (name prefix followed by six random characters), made exclusively; name is told
    // its name. Invalid when none could be made.
    static TavOwnFolder makeNew(const TavOwnFolder& parent, const QString& prefix, mode_t mode, QString* name);

    bool isValid() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

    // The program's own file at name opened with flags (never through a link, never blocking on a pipe), or -1
    // with found telling what stood there instead. Nothing is changed.
    int openFile(const QString& name, int flags, Found* found = nullptr) const;
    // A file new at name, made exclusively after what stood there was cleared; -1 when the name was taken again
    // kTries times, or the file cannot be made.
    int createFile(const QString& name, int flags = O_RDWR, mode_t mode = 0666) const;
    // The program's own file at name, else a new one in place of what stood there; -1 on a file refused.
    int openOrCreateFile(const QString& name, int flags) const;
    // Adds rights to the program's own file at name through its descriptor; anything else keeps its rights.
    bool addRights(const QString& name, mode_t rights, Found* found = nullptr) const;
    // Gives the file open as fd, written under staged, the name in this folder. Should staged no longer lead to
    // it, or what the move put at name not be it (another user swapped a name meanwhile), the planted thing is
    // removed as itself and the file's bytes are written into a file new at name.
    bool place(int fd, const QString& staged, const QString& name) const;
    // Moves what stands at name to newName in the folder to, replacing what stood there, neither followed.
    bool move(const QString& name, const TavOwnFolder& to, const QString& newName) const;
    // Removes what stands at name as itself: a link as a link, a folder with everything below it, each folder
    // opened without following links and emptied through its own descriptor. True when nothing stands there.
    bool remove(const QString& name) const;
    // Removes everything in the folder that way.
    bool empty() const;
    // Whether name, not followed, still leads to the file opened (its fstat): nobody removed, renamed or replaced it
    // since.
    bool holds(const QString& name, const struct stat& opened) const;
    // Renames what stands at name to name + kSetAsideInfix + date and time, never over another name; keptAs is told
    // the name.
    bool setAside(const QString& name, QString* keptAs = nullptr) const;

    // Writes the size bytes of data into fd at the offset at, or where fd stands when at is -1, piece after piece
    // as the system takes them; false when it takes no more.
    static bool writeAll(int fd, const char* data, qint64 size, qint64 at = -1);

private:
    int m_fd = -1;
    QString m_path;
};
