/*
 * Runs long work on a QThread while the GUI thread shows a modal progress dialog. The worker opens
 * its own connection to the account set's path and reports a row count into an atomic, which a 50
 * ms timer copies into the dialog. A nested event loop, excluding user input, keeps the window
 * painted until the thread finishes; then any exception caught there is rethrown on the caller's
 * thread.
 */
#include "offthread.h"

#include "db/connection.h"
#include "db/datamodule.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace OffThread {

void run(QWidget *parent, const QString &label, int total, const std::function<void(const Progress &)> &work)
{
    // The path is read on the GUI thread before the worker starts.
    const QString path = Db::accountSet().path();
    std::atomic<int> done{0};
    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            Db::Connection connection(u"work"_s);
            connection.open(path);
            const Db::ThreadAccountSet scope(connection);
            // Relaxed ordering is enough: the counter is only shown, and no other data is read
            // through it.
            work([&done](int rows) { done.store(rows, std::memory_order_relaxed); });
        } catch (...) {
            error = std::current_exception();
        }
    }));

    QProgressDialog progress(label, QString(), 0, total, parent);
    progress.setObjectName(u"progressDialog"_s);
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress,
                     [&] { progress.setValue(done.load(std::memory_order_relaxed)); });
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    progress.show();
    tick.start(50);
    // The thread may finish before the loop runs; waiting then would miss the finished signal and
    // never quit.
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Joining orders the worker's write of error before it is read below.
    thread->wait();
    tick.stop();
    progress.setValue(done.load());
    progress.hide();
    if (error)
        std::rethrow_exception(error);
}

} // namespace OffThread
