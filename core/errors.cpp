#include "errors.h"

#include "apppaths.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdlib>

namespace Errors {

namespace {

bool &terminatingFlag()
{
    static bool flag = false;
    return flag;
}

std::function<void()> &terminateHook()
{
    static std::function<void()> hook;
    return hook;
}

bool isBuiltInSet(const QString &file)
{
    if (file.isEmpty())
        return false;
    const QString builtIn = AppPaths::dataFile(QString::fromLatin1(Db::builtInDatabaseFile));
    return QFileInfo(file).absoluteFilePath() == QFileInfo(builtIn).absoluteFilePath();
}

} // namespace

bool handle(std::exception_ptr error)
{
    QString text;
    bool fatal = false;
    try {
        std::rethrow_exception(error);
    } catch (const DbError &e) {
        fatal = e.fileUnusable() && isBuiltInSet(e.file());
        text = e.text();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("未知错误");
    }

    if (!fatal) {
        Dialogs::messages().plain(text.toLower(), Dialogs::noticeTitle);
        return false;
    }

    Dialogs::messages().plain(QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！"),
                              Dialogs::noticeTitle);
    terminatingFlag() = true;
    if (terminateHook()) {
        terminateHook()();
    } else if (QCoreApplication::instance()) {
        QCoreApplication::exit(1);
    } else {
        std::exit(1);
    }
    return true;
}

void setTerminate(std::function<void()> terminate)
{
    terminateHook() = std::move(terminate);
}

bool terminating()
{
    return terminatingFlag();
}

void resetTerminating()
{
    terminatingFlag() = false;
}

} // namespace Errors
