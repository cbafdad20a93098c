// A program left alone leaves the processor alone. The windows of the main
// window's commands stay made for the rest of the run once opened, so what
// they set ticking goes on when they are closed and hidden; and a window
// that stands open and untouched has nothing to compute. In a second of
// idling the event loop delivers only the few timer events of what ticks on
// purpose (a caret blinking), not the thousands of a timer that starts
// itself again.
#include "apppaths.h"
#include "basedialog.h"
#include "commands.h"
#include "db/sql.h"
#include "db/tx.h"
#include "everyform.h"
#include "fixture.h"
#include "formregistry.h"
#include "modalcloser.h"
#include "services/session.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// "Low tens": a caret blinks twice a second; a timer going round runs
// thousands of times.
constexpr int idleTimerEventsAllowed = 30;

// Counts the timer events the application delivers while it lives, by the
// object that ticks: a QTimer is named by the object that owns it.
class TimerEvents : public QObject
{
public:
    TimerEvents() { qApp->installEventFilter(this); }
    ~TimerEvents() override { qApp->removeEventFilter(this); }

    int count() const
    {
        int n = 0;
        for (const int c : m_byTicker)
            n += c;
        return n;
    }
    // The busiest tickers first, for the failure message.
    std::string tickers() const
    {
        QList<QPair<int, QString>> list;
        for (auto it = m_byTicker.cbegin(); it != m_byTicker.cend(); ++it)
            list.append({it.value(), it.key()});
        std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList out;
        for (const auto &[n, who] : list)
            out << who + u": "_s + QString::number(n);
        return out.join(u", "_s).toStdString();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer || event->type() == QEvent::ZeroTimerEvent)
            ++m_byTicker[nameOf(watched)];
        return false;
    }

private:
    // The ticking object, the widget it serves and that widget's window.
    static QString nameOf(const QObject *o)
    {
        QString name = QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty())
            name += u" "_s + o->objectName();
        const QObject *owner = o;
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        if (const auto *widget = static_cast<const QWidget *>(owner)) {
            if (widget != o)
                name += u" of "_s + QString::fromLatin1(widget->metaObject()->className()) + u" "_s
                    + widget->objectName();
            name += u" in "_s + widget->window()->objectName()
                + (widget->window()->isVisible() ? u""_s : u" (hidden)"_s);
        }
        return name;
    }

    QMap<QString, int> m_byTicker;
};

// The timer events of a second in which nothing happens.
int idleSecond(std::string *tickers)
{
    TimerEvents counted;
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    *tickers = counted.tickers();
    return counted.count() - 1; // the second's own end
}

class IdleTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        signInAsAdmin();
        registerEveryForm();

        // A few goods in the list, one of them disabled.
        Db::Tx tx;
        for (int i = 1; i <= 40; ++i)
            Db::execSql(u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_kc, dw_name, "
                        u"g_sj, gg_name, color_name) values (?, ?, '', '1000', 0, ?, ?, '个', 2.5, '', '')"_s,
                        {QString::number(10000000 + i), u"商品"_s + QString::number(i), i == 40 ? 1 : 0,
                         i * 1.5});
        tx.commit();
    }
    void TearDown() override
    {
        FormRegistry::instance().clear();
        Session::handOver() = {};
        AccountSetTest::TearDown();
    }

    // Every window of the main window's commands, once each.
    static QStringList commandWindows()
    {
        QStringList keys;
        for (const Commands::Command &c : Commands::all()) {
            if (c.action == Commands::Action::OpenForm && FormRegistry::instance().contains(c.target))
                keys << c.target;
        }
        keys.removeDuplicates();
        return keys;
    }
};

TEST_F(IdleTest, EveryCommandWindowOpenedAndClosedLeavesTheProgramIdle)
{
    const QStringList keys = commandWindows();
    ASSERT_GT(keys.size(), 40);
    ASSERT_TRUE(keys.contains(u"TF_Spxxgl"_s));
    {
        ModalCloser closer;
        for (const QString &key : keys) {
            SCOPED_TRACE(key.toStdString());
            try {
                FormRegistry::instance().open(key);
            } catch (const std::exception &e) {
                ADD_FAILURE() << "opening threw: " << e.what();
            }
        }
    }
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);

    std::string tickers;
    EXPECT_LE(idleSecond(&tickers), idleTimerEventsAllowed) << tickers;
}

TEST_F(IdleTest, TheGoodsListOpenAndUntouchedLeavesTheProgramIdle)
{
    FormDialog *goods = FormRegistry::instance().form(u"TF_Spxxgl"_s);
    int events = -1;
    std::string tickers;
    QTimer measure;
    QObject::connect(&measure, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != goods)
            return;
        measure.stop();
        events = idleSecond(&tickers);
        goods->reject();
    });
    measure.start(5);
    FormRegistry::instance().open(u"TF_Spxxgl"_s);

    ASSERT_GE(events, 0) << "the goods list did not show";
    EXPECT_LE(events, idleTimerEventsAllowed) << tickers;

    // And closed, it stays idle.
    EXPECT_LE(idleSecond(&tickers), idleTimerEventsAllowed) << tickers;
}

} // namespace
