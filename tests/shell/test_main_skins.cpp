// The main window in every skin the chooser lists: each name gives the
// window a look of its own.
#include "apppaths.h"
#include "fixture.h"
#include "formregistry.h"
#include "services/session.h"
#include "skins.h"
#include "tf_main.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each test gets a main window that is signed in as admin, with the shipped files installed and
// its own form registry.
class MainWindowSkinsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        signInAsAdmin();
        m_main = std::make_unique<TF_Main>();
        m_main->setFormRegistry(m_forms);
    }

    // The window goes before the registry it was given; the default skin, an empty style sheet and
    // the standard palette then keep later tests off this test's look.
    void TearDown() override
    {
        m_main.reset();
        m_forms.clear();
        Skins::apply(Skins::defaultSkin);
        qApp->setStyleSheet(QString());
        qApp->setPalette(qApp->style()->standardPalette());
        Session::handOver() = {};
        AccountSetTest::TearDown();
    }

    FormRegistry m_forms;
    std::unique_ptr<TF_Main> m_main;
};

TEST_F(MainWindowSkinsTest, NoTwoSkinsGiveTheSamePixels)
{
    m_main->firstShow();
    m_main->loggedIn();
    // Stopping the timer keeps timer-driven repaints out of the grabs, so each hash depends only
    // on the skin.
    m_main->findChild<QTimer *>(u"Timer1"_s)->stop();
    m_main->activate();
    m_main->showNormal();
    m_main->resize(1280, 800);
    QCoreApplication::processEvents();

    const QStringList screenshots = {u"Office2007Blue"_s, u"VisualStudio2013Dark"_s, u"Coffee"_s,
                                     u"Office2007Black"_s, u"HighContrast"_s, u"SpringTime"_s};
    QHash<QByteArray, QString> seen;
    for (const QString &name : Skins::names()) {
        Skins::apply(name);
        QCoreApplication::processEvents();
        // Converting to one pixel format makes equal-looking grabs give equal bytes, and so equal
        // hashes.
        const QImage image = m_main->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QByteArray pixels = QCryptographicHash::hash(
            QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha256);
        // A hash already seen means two skins paint the window identically; the message names
        // both.
        EXPECT_FALSE(seen.contains(pixels))
            << name.toStdString() << " looks as " << seen.value(pixels).toStdString();
        seen.insert(pixels, name);
        if (screenshots.contains(name))
            saveScreenshot(*m_main, u"main_skin_"_s + name);
    }
    // One hash per name: this also fails if Skins::names() lists a name twice.
    EXPECT_EQ(seen.size(), Skins::names().size());
}

} // namespace
