#pragma once

#include "db/connection.h"
#include "db/filecopy.h"
#include "services/backup.h"

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QProgressBar;
class QWidget;

// Long work on the books' files (backups, safety copies, restores) runs on
// a thread of its own while the GUI thread goes on running events: windows
// repaint, timers fire, and the progress moves with every step of the work.
// The work reads no Qt connection; the session's connection stays on the
// GUI thread and may commit meanwhile. The user starts nothing else while
// the work runs: mouse and key input is held back, and the progress shows on
// the window's own bar or in a modal progress dialog without cancel.
namespace BackupWork {

namespace Texts {
inline const QString backingUp = QStringLiteral("正在备份数据库，请稍候……");
inline const QString upgrading = QStringLiteral("正在升级数据库，请稍候……");
inline const QString clearing = QStringLiteral("正在清理数据，请稍候……");
inline const QString settling = QStringLiteral("正在结算数据，请稍候……");
} // namespace Texts

// True while a long work runs.
bool busy();

// Runs `work` on a worker thread and returns when it has ended, rethrowing
// what it threw. The progress it reports shows on `bar` (0 to 100, a busy
// bar while the amount is not known) or, without a bar, in a modal
// progress dialog over `parent` reading `label`.
void runWork(QWidget *parent, const QString &label, QProgressBar *bar,
             const std::function<void(const Db::Progress &)> &work);

// runWork() for a work that returns a result.
template <typename Work>
auto run(QWidget *parent, const QString &label, QProgressBar *bar, Work &&work)
    -> std::invoke_result_t<Work &, const Db::Progress &>
{
    std::optional<std::invoke_result_t<Work &, const Db::Progress &>> result;
    runWork(parent, label, bar, [&](const Db::Progress &progress) { result.emplace(work(progress)); });
    return std::move(*result);
}

// Runs `routine`, a command of one transaction of its own (an upgrade, a
// clearing, a settlement), on the worker thread through a connection of the worker's own
// to the open account set's file, with the progress dialog (busy, without
// cancel) over `parent` reading `label`. The session's connection makes no
// call meanwhile and reads the committed result afterwards. What the
// routine throws is rethrown here.
void runOnSetFile(QWidget *parent, const QString &label,
                  const std::function<void(Db::Connection &)> &routine);

// Backup::copyDatabase on a worker thread, its progress on `bar` or in the
// progress dialog.
Backup::Copy copyDatabase(QWidget *parent, QProgressBar *bar, const QString &sourceFile,
                          const QString &folder, const QString &name, const QString &infix = {});

// The automatic and the exit backup of the current account set, with the
// progress dialog over `parent`; a failure is shown and the program goes
// on. Nothing when no backup folder is set, or when another long work runs
// (a timer's turn then passes).
void automaticBackup(QWidget *parent);

} // namespace BackupWork
