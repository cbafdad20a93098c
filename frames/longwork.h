#pragma once

#include "db/connection.h"
#include "db/filecopy.h"

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QProgressBar;
class QWidget;

// Long work of a window (a backup, a restore, a clearing, a large import)
// runs on a thread of its own while the GUI thread goes on running events:
// windows repaint, timers fire, and the progress moves with every step of
// the work. The session's connection stays on the GUI thread and may commit
// meanwhile. The user starts nothing else while the work runs: mouse and key
// input is held back, and the progress shows on the window's own bar or in
// a modal progress dialog without cancel.
namespace LongWork {

// True while a long work runs.
bool busy();

// Runs `work` on a worker thread and returns when it has ended, rethrowing
// what it threw. The progress it reports shows on `bar` (0 to 100, a busy
// bar while the amount is not known) or, without a bar, in a modal
// progress dialog over `parent` reading `label`. The work reads no Qt
// connection of the GUI thread.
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

// runWork() for a work on the books: the worker opens a connection of its
// own to the open account set's file, which the work gets and which every
// core routine called on the worker uses (Db::ThreadAccountSet). The
// connection is closed before this returns; the session's connection reads
// the committed result afterwards.
void runOnAccountSet(QWidget *parent, const QString &label,
                     const std::function<void(Db::Connection &, const Db::Progress &)> &work);
// The same for a command of one transaction whose amount is not known (an
// upgrade, a clearing, a settlement): the dialog shows a busy bar.
void runOnAccountSet(QWidget *parent, const QString &label,
                     const std::function<void(Db::Connection &)> &work);

} // namespace LongWork
