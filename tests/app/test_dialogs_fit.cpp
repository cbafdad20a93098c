// Every window of the program fits the smallest screen it is used on: a
// 1366×768 display whose taskbar takes 40 pixels leaves 1366×728, and each
// registered form opens there with its frame on the screen and every push
// button it shows inside the screen, where a hand can reach it.
#include "application.h"
#include "apppaths.h"
#include "basedialog.h"
#include "everyform.h"
#include "fixture.h"
#include "formregistry.h"
#include "services/session.h"
#include "skins.h"
#include "tf_login.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QSize freeScreen(1366, 728);

std::vector<QString> registeredKeys()
{
    registerEveryForm();
    FormRegistry::instance().add<TF_Login>(u"TF_Login"_s);
    const QStringList keys = FormRegistry::instance().keys();
    return {keys.cbegin(), keys.cend()};
}

// Inside a scroll area a button is reached by scrolling.
bool scrolls(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(w->parentWidget())
            && static_cast<const QAbstractScrollArea *>(w->parentWidget())->viewport() == w)
            return true;
    return false;
}

// The buttons of the form that are shown but lie outside the free screen or
// are cut off by one of their parents.
QStringList buttonsOutside(QDialog &dialog, const QRect &screen)
{
    QStringList out;
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->window() != &dialog || !b->isVisible() || scrolls(b))
            continue;
        const QString name = (b->objectName().isEmpty() ? b->text() : b->objectName());
        const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!screen.contains(global)) {
            out << name + u" at "_s + QString::number(global.x()) + u',' + QString::number(global.y());
            continue;
        }
        for (QWidget *w = b->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            const QRect inParent(b->mapTo(w, QPoint(0, 0)), b->size());
            if (!w->rect().contains(inParent)) {
                out << name + u" cut by "_s + w->metaObject()->className();
                break;
            }
        }
    }
    return out;
}

class DialogFitTest : public AccountSetTest, public ::testing::WithParamInterface<QString>
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        signInAsAdmin();
        Session::State &s = Session::state();
        // Every optional field shown: the tallest each form gets.
        s.paramLevelPrices = u"1"_s;
        s.paramAuxUnits = u"1"_s;
        Skins::apply(Skins::defaultSkin);
    }
    void TearDown() override
    {
        FormRegistry::instance().clear();
        Session::handOver() = {};
        qApp->setStyleSheet(QString());
        AccountSetTest::TearDown();
    }
};

TEST_P(DialogFitTest, OpensWithEveryButtonOnASmallScreen)
{
    const QString key = GetParam();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.size(), freeScreen);

    bool seen = false;
    QStringList outside;
    QRect frame;
    QSize client;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (!seen && (dialog->objectName() == key || QString::fromLatin1(dialog->metaObject()->className()) == key)) {
            seen = true;
            frame = dialog->frameGeometry();
            client = dialog->size();
            outside = buttonsOutside(*dialog, screen);
            if (key == u"TF_Spxxgl_Add"_s)
                saveScreenshot(*dialog, u"goods_editor_1366x768"_s);
        }
        // Past the form's own close rules: the screen lock refuses them.
        dialog->QDialog::done(QDialog::Rejected);
    });
    closer.start(5);
    try {
        FormRegistry::instance().open(key);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "opening threw: " << e.what();
    }
    closer.stop();

    ASSERT_TRUE(seen) << "the form did not show";
    EXPECT_EQ(outside, QStringList());
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                        << frame.height();
    // With a real title bar the form still fits.
    const QMargins title = FormDialog::frameAllowance();
    EXPECT_LE(client.height() + title.top() + title.bottom(), screen.height());
    EXPECT_LE(client.width() + title.left() + title.right(), screen.width());
}

INSTANTIATE_TEST_SUITE_P(EveryRegisteredForm, DialogFitTest, ::testing::ValuesIn(registeredKeys()),
                         [](const ::testing::TestParamInfo<QString> &param) {
                             return param.param.toStdString();
                         });

} // namespace

// The screen of a small laptop: the offscreen platform is given one screen
// of the free size before the application starts.
int main(int argc, char **argv)
{
    QTemporaryDir config;
    const QString file = config.path() + u"/screen.json"_s;
    QFile json(file);
    if (!json.open(QIODevice::WriteOnly))
        return 2;
    json.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(freeScreen.width())
                   .arg(freeScreen.height())
                   .toUtf8());
    json.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toLocal8Bit());
    if (!qEnvironmentVariableIsSet("PALVEX_SCREENSHOTS"))
        qputenv("PALVEX_SCREENSHOTS", PALVEX_SCREENSHOT_DIR);
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/palvex-runtime-%1").arg(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
