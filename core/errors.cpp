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

// The driver's own message is shown lower-cased; the file's name after it
// keeps its case, since file names differ by case here. A text of this
// program (a refusal naming a goods code, a DbError we raise ourselves, any
// other exception) is shown as written.
QString shownText(const DbError &e)
{
    QString text = e.text();
    if (e.fromDriver())
        text.replace(0, e.message().size(), e.message().toLower()); // text() begins with it
    return text;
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
        text = shownText(e);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("未知错误");
    }

    if (!fatal) {
        Dialogs::messages().plain(text, Dialogs::noticeTitle);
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
