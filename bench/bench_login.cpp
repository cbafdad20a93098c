// The login and the change of operator (更换操作员) as the operator waits
// for them: from Enter in the login dialog until the main window has done
// what a login asks of it (the login's own steps, the main window's
// activation) and has handled the events that work posted (restyling,
// layout, painting), so that it answers the next key.
//
// The first login runs on a fresh main window, as at start-up. The change
// of operator runs after a shop day: every window of the main window's
// commands opened once and closed, as they stay made for the rest of the
// run. Both on a set of a few documents and on books of 200,000 ledger
// rows (books.h). Each figure is the median of its turns.
#include "application.h"
#include "apppaths.h"
#include "books.h"
#include "clock.h"
#include "commands.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "dialogs.h"
#include "everyform.h"
#include "formregistry.h"
#include "pairs.h"
#include "schema/firststart.h"
#include "services/session.h"
#include "startup.h"
#include "tf_main.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using Clock_ = std::chrono::steady_clock;

// Boxes answer at once: information is taken, questions are answered No.
class QuietMessages : public Dialogs::MessageService
{
public:
    void information(const QString &, const QString &) override {}
    void plain(const QString &, const QString &) override {}
    Dialogs::Answer question(const QString &, const QString &) override { return Dialogs::Answer::No; }
    Dialogs::Answer questionDefaultNo(const QString &, const QString &) override
    {
        return Dialogs::Answer::No;
    }
    Dialogs::Answer questionWithCancel(const QString &, const QString &) override
    {
        return Dialogs::Answer::Cancel;
    }
};

// Presses the login dialog's 确定 once it is up (what Enter does), noting
// the moment; closes every other window that comes up modally.
class Driver
{
public:
    Driver()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.start(1);
    }
    Clock_::time_point pressed() const { return m_pressed; }

private:
    void step()
    {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal)
            return;
        if (modal->objectName() != u"TF_Login"_s) {
            modal->reject();
            return;
        }
        if (m_done)
            return;
        m_done = true;
        m_pressed = Clock_::now();
        modal->findChild<QPushButton *>(u"btnOK"_s)->click();
    }

    QTimer m_timer;
    bool m_done = false;
    Clock_::time_point m_pressed;
};

double msSince(Clock_::time_point start)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return std::chrono::duration<double, std::milli>(Clock_::now() - start).count();
}

// A set of a few documents: a fresh program folder.
struct SmallSet
{
    QTemporaryDir dir;
    SmallSet()
    {
        qputenv("PALVEX_HOME", dir.path().toUtf8());
        AppPaths::reset();
        AppPaths::installShipped(u":/shipped"_s);
        FirstStart::openBuiltInSet();
    }
};

// The daily tip and the reminders stay shut after a login: the benchmark
// times the login, not them.
void quietAfterLogin()
{
    Db::Tx tx;
    Db::execSql(u"update jxc_xtcs set cs_mryt=0, cs_tx=0"_s);
    tx.commit();
}

struct Run
{
    std::unique_ptr<TF_Main> main;
};

// A fresh main window, as start-up makes it, and its first login.
double firstLogin(Run &run)
{
    FormRegistry &forms = FormRegistry::instance();
    forms.clear();
    run.main.reset();
    run.main = std::make_unique<TF_Main>();
    forms.setOwner(run.main.get());
    Startup::setMainWindow(run.main.get());
    run.main->firstShow();
    Driver driver;
    if (!Startup::startupLogin())
        return -1;
    run.main->activate();
    return msSince(driver.pressed());
}

// Every window of the main window's commands opened once and closed.
void shopDay()
{
    FormRegistry &forms = FormRegistry::instance();
    Driver closer;
    for (const Commands::Command &c : Commands::all()) {
        if (c.action != Commands::Action::OpenForm || !forms.contains(c.target))
            continue;
        try {
            forms.open(c.target);
        } catch (...) {
        }
    }
}

double changeOfOperator(Run &run)
{
    Driver driver;
    run.main->changeOperator();
    return msSince(driver.pressed());
}

struct Figures
{
    Bench::Samples first;
    Bench::Samples change;
};
Figures g_small;
Figures g_books;

void timeBoth(benchmark::State &state, Figures &figures, int firstTurns)
{
    quietAfterLogin();
    Run run;
    for (int i = 0; i < firstTurns; ++i)
        figures.first.add(firstLogin(run));
    shopDay();
    state.counters["widgets"] = double(QApplication::allWidgets().size());
    for (auto _ : state) {
        const double ms = changeOfOperator(run);
        figures.change.add(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["first_login_ms"] = figures.first.median();
    state.counters["change_ms"] = figures.change.median();
    FormRegistry::instance().clear();
    Startup::setMainWindow(nullptr);
}

void BM_LoginFewDocuments(benchmark::State &state)
{
    static SmallSet set;
    Db::openAccountSet(QString::fromLatin1(Db::builtInDatabaseFile));
    timeBoth(state, g_small, 7);
}

void BM_Login200kRows(benchmark::State &state)
{
    BenchBooks::books(200000);
    AppPaths::installShipped(u":/shipped"_s); // the skins
    timeBoth(state, g_books, 7);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    Clock::setFixed(QDateTime(BenchBooks::firstSaleDay, QTime(10, 0, 0)));
    Db::DataModule dataModule;
    QuietMessages messages;
    Dialogs::setMessages(&messages);
    registerEveryForm();

    benchmark::RegisterBenchmark("login/few documents", BM_LoginFewDocuments)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
    benchmark::RegisterBenchmark("login/200000 ledger rows", BM_Login200kRows)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nFrom Enter in the login dialog until the main window answers (median ms):\n");
    std::printf("%-24s %14s %20s\n", "books", "first login", "change of operator");
    const auto line = [](const char *name, const Figures &f) {
        if (!f.first.empty())
            std::printf("%-24s %14.1f %20.1f\n", name, f.first.median(), f.change.median());
    };
    line("a few documents", g_small);
    line("200,000 ledger rows", g_books);
    FormRegistry::instance().clear();
    BenchBooks::closeAll();
    return 0;
}
