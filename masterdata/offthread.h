#pragma once

#include <QString>
#include <functional>

class QWidget;

// Long work of a window (a large import) run off the GUI thread: the work
// gets a connection of its own to the open account set, which every routine
// it calls uses (Db::ThreadAccountSet), and reports the rows done; the
// window shows them in a modal progress dialog and stays painted. Returns
// when the work ended; an exception of the work is thrown again here, on
// the calling thread, after the work's connection closed.
namespace OffThread {

using Progress = std::function<void(int done)>;

void run(QWidget *parent, const QString &label, int total, const std::function<void(const Progress &)> &work);

} // namespace OffThread
