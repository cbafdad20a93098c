#include "longwork.h"

#include "db/datamodule.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <algorithm>
#include <exception>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace LongWork {

namespace {

int &running()
{
    static int count = 0;
    return count;
}

// Holds back the user's mouse, keys and the window manager's close while
// the work runs; the windows still repaint and their timers fire. Dropped
// as soon as the work ends, so that a dialog a timer opened meanwhile can
// be answered even before the work's own loop has returned.
class InputBlocker : public QObject
{
public:
    bool active = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!active)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::Close:
            return event->spontaneous();
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

// The percentage shown for `done` of `total`; -1 while the total is unknown.
int percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return -1;
    return int(std::clamp<qint64>(done * 100 / total, 0, 100));
}

} // namespace

bool busy()
{
    return running() > 0;
}

void runWork(QWidget *parent, const QString &label, QProgressBar *bar,
             const std::function<void(const Db::Progress &)> &work)
{
    ++running();
    struct Leave
    {
        ~Leave() { --running(); }
    } leave;

    std::unique_ptr<QProgressDialog> dialog;
    if (!bar) {
        dialog = std::make_unique<QProgressDialog>(label, QString(), 0, 100, parent);
        dialog->setObjectName(u"progressWork"_s);
        dialog->setWindowTitle(QApplication::applicationDisplayName());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setCancelButton(nullptr);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->setValue(0);
        dialog->show();
    }
    const auto show = [&bar, &dialog](int percent) {
        if (bar) {
            bar->setRange(0, percent < 0 ? 0 : 100);
            if (percent >= 0)
                bar->setValue(percent);
        } else {
            dialog->setRange(0, percent < 0 ? 0 : 100);
            if (percent >= 0)
                dialog->setValue(percent);
        }
    };
    if (bar)
        show(0);

    InputBlocker blocker;
    qApp->installEventFilter(&blocker);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QEventLoop loop;
    std::exception_ptr failure;
    {
        // Receives the worker's progress on this thread; updates still
        // queued when it goes are dropped with it.
        QObject receiver;
        int shown = -2; // touched by the worker only
        const Db::Progress progress = [&receiver, &show, &shown](qint64 done, qint64 total) {
            const int percent = percentOf(done, total);
            if (percent == shown)
                return;
            shown = percent;
            QMetaObject::invokeMethod(&receiver, [&show, percent] { show(percent); },
                                      Qt::QueuedConnection);
        };
        std::unique_ptr<QThread> thread(QThread::create([&work, &progress, &failure] {
            try {
                work(progress);
            } catch (...) {
                failure = std::current_exception();
            }
        }));
        // Queued after the last progress update, so that the bar shows it.
        QObject::connect(thread.get(), &QThread::finished, &loop, [&loop, &blocker] {
            blocker.active = false;
            loop.quit();
        });
        thread->start();
        loop.exec();
        thread->wait();
    }
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&blocker);
    if (bar && bar->maximum() == 0) { // the work ended before its amount was known
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    dialog.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void runOnAccountSet(QWidget *parent, const QString &label,
                     const std::function<void(Db::Connection &, const Db::Progress &)> &work)
{
    const QString path = Db::accountSet().path();
    runWork(parent, label, nullptr, [&path, &work](const Db::Progress &progress) {
        // Made, used and closed on the worker: a Qt connection belongs to
        // the thread that made it.
        Db::Connection connection(u"worker"_s);
        connection.open(path);
        {
            const Db::ThreadAccountSet scope(connection);
            work(connection, progress);
        }
        connection.close();
    });
}

void runOnAccountSet(QWidget *parent, const QString &label,
                     const std::function<void(Db::Connection &)> &work)
{
    runOnAccountSet(parent, label, [&work](Db::Connection &connection, const Db::Progress &progress) {
        progress(0, 0);
        work(connection);
    });
}

} // namespace LongWork
