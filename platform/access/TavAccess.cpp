/*
 * Gives a file read and write rights for each user class that may enter its folder, working
 * through the held folder descriptor so the folder inspected is the one whose entry is changed.
 */
#include "TavAccess.h"

#include "TavOwnFolder.h"

#include <QFileInfo>
#include <QtDebug>

#include <sys/stat.h>

bool TavAccess::grantReadWrite(const QString& filePath)
{
    const QFileInfo file(filePath);
    const TavOwnFolder folder(file.absolutePath());
    struct stat entered;
    if (!folder.isValid() || ::fstat(folder.descriptor(), &entered) != 0)
        return false;
    // Execute on the folder decides: a folder of mode 0750 gives owner and group read and write
    // (0660), others nothing.
    mode_t rights = 0;
    if (entered.st_mode & S_IXUSR)
        rights |= S_IRUSR | S_IWUSR;
    if (entered.st_mode & S_IXGRP)
        rights |= S_IRGRP | S_IWGRP;
    if (entered.st_mode & S_IXOTH)
        rights |= S_IROTH | S_IWOTH;
    TavOwnFolder::Found found;
    if (folder.addRights(file.fileName(), rights, &found))
        return true;
    if (found != TavOwnFolder::Found::Link)
        return false;
    qWarning().noquote() << "****" + filePath + " is a link: what it points to keeps the rights its owner gave it";
    return true;
}
