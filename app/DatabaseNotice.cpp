/*
 * Passes the database's notices to the program's single notice window: install() registers show()
 * as the handler, and show() fills that window and runs it modally.
 */
#include "DatabaseNotice.h"

#include "TAVDatabase.h"
#include "ZUTAVAutoMsg.h"

#include <QApplication>
#include <QString>

namespace DatabaseNotice {

void install()
{
    TAVDatabase::getInstance()->setNoticeHandler(&show);
}

void show(const QString& title, const QString& text)
{
    // Without a QApplication, as in a console tool, no window is shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    ZUTAVAutoMsg* notice = ZUTAVAutoMsg::getInstance();
    notice->setTitle(title);
    notice->setContent(text);
    notice->exec();
}

} // namespace DatabaseNotice
