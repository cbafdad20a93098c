/*
 * Shows the operator login: a picture drawn on the left, and the account set, operator and
 * password on the right. formActivate opens the catalogue only long enough to fill the set list.
 * setAdminValue then opens the chosen set and lists its operators, and every change of set repeats
 * this, with m_filling holding off the change signal during the fill. btnOKClick checks the
 * password and fills Session::state, then tells the main window. It then writes the log, loads
 * settings, upgrades an old set on a worker connection and applies the skin, and a failure in any
 * of these does not stop the login. formClose reopens the current login's set when a change of
 * operator is cancelled.
 */
#include "tf_login.h"

#include "combos.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/tx.h"
#include "dialogs.h"
#include "errors.h"
#include "backupwork.h"
#include "schema/upgrade.h"
#include "services/session.h"
#include "services/users.h"
#include "skins.h"
#include "startup.h"
#include "tf_skin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QNetworkInterface>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString emptyPasswordHint = u"初始密码为空"_s;
const QString loginLogNote = u"登录系统"_s;

// Used both for the pixmap and for Image1's fixed width, so the picture is never stretched
// sideways.
constexpr int pictureWidth = 150;

// The picture at the left of the dialog, drawn: a key on a blue field.
QPixmap loginPicture(int height)
{
    QPixmap picture(pictureWidth, height);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient field(0, 0, 0, height);
    field.setColorAt(0.0, QColor(0x2a, 0x6f, 0xbf));
    field.setColorAt(1.0, QColor(0x12, 0x3c, 0x73));
    p.fillRect(picture.rect(), field);

    // A padlock: shackle and body.
    const QPointF c(pictureWidth / 2.0, height / 2.0 - 14);
    QPen shackle(QColor(255, 255, 255, 220), 7);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - 22, c.y() - 44, 44, 48), 0, 180 * 16);
    p.drawLine(QPointF(c.x() - 22, c.y() - 20), QPointF(c.x() - 22, c.y()));
    p.drawLine(QPointF(c.x() + 22, c.y() - 20), QPointF(c.x() + 22, c.y()));
    p.setPen(Qt::NoPen);
    QPainterPath body;
    body.addRoundedRect(QRectF(c.x() - 34, c.y() - 2, 68, 54), 8, 8);
    p.fillPath(body, QColor(255, 255, 255, 235));
    p.setBrush(QColor(0x1d, 0x55, 0x99));
    p.drawEllipse(QPointF(c.x(), c.y() + 20), 7, 7);
    p.drawRect(QRectF(c.x() - 3, c.y() + 24, 6, 14));

    QFont font(u"微软雅黑"_s);
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // At height 250 the caption band runs from y 180 to 208, below the padlock, which ends at 163.
    p.drawText(QRect(0, height - 70, pictureWidth, 28), Qt::AlignCenter, u"操作员登录"_s);
    return picture;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

template<class W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

TF_Login::TF_Login(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Login"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    setFixedSize(459, 250);

    Image1 = named(new QLabel, u"Image1"_s);
    Image1->setScaledContents(true);
    Image1->setFixedWidth(pictureWidth);

    comZt = named(new QComboBox, u"comZt"_s);
    comAdmin = named(new QComboBox, u"comAdmin"_s);
    tpwd = named(new QLineEdit, u"tpwd"_s);
    tpwd->setEchoMode(QLineEdit::Password);
    tpwd->setStyleSheet(u"lineedit-password-character: 42;"_s); // '*'
    lMsg = named(new QLabel(emptyPasswordHint), u"lMsg"_s);
    Skins::setTone(lMsg, Skins::Tone::Warning);
    btnOK = named(new QPushButton(u"确定(F5)"_s), u"btnOK"_s);
    btnCancel = named(new QPushButton(u"取消(Esc)"_s), u"btnCancel"_s);
    for (QPushButton *b : {btnOK, btnCancel})
        b->setMinimumWidth(96);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(12);
    fields->addWidget(caption(u"帐套名称："_s), 0, 0);
    fields->addWidget(comZt, 0, 1);
    fields->addWidget(caption(u"用户名称："_s), 1, 0);
    fields->addWidget(comAdmin, 1, 1);
    fields->addWidget(caption(u"用户密码："_s), 2, 0);
    fields->addWidget(tpwd, 2, 1);
    fields->addWidget(lMsg, 3, 1);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(18, 22, 18, 16);
    right->addLayout(fields);
    right->addStretch();
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image1);
    layout->addLayout(right, 1);

    // Both the button and the keys run the login inside Errors::guard.
    connect(btnOK, &QPushButton::clicked, this, [this] { Errors::guard([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(comZt, &QComboBox::currentIndexChanged, this, [this] { comZtPropertiesChange(); });
    connect(comAdmin, &QComboBox::currentIndexChanged, this,
            [this] { Errors::guard([this] { setPwd(); }); });
}

void TF_Login::formActivate()
{
    setWindowTitle(Session::productTexts().makerBrand + u"Palvex管理系统 ---- 操作员登录"_s);
    // Redrawn on each activation for the dialog's current height.
    Image1->setPixmap(loginPicture(height()));
    btnOK->setEnabled(true);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    // Filling the set list changes its index; without the flag each change would open a set, so
    // setAdminValue runs once, after the fill.
    m_filling = true;
    {
        // The catalogue is open only while the list is read.
        struct CloseCatalogue
        {
            // The destructor closes the catalogue on every exit from the block, including when the
            // fill throws.
            ~CloseCatalogue() { Db::closeCatalogue(); }
        } closeCatalogue;
        Db::openCatalogue();
        Combos::fillAccountSetCombo(comZt, u"jxc_xtzt"_s, u"zt_name"_s, u"zt_dbname"_s,
                                    u"zt_sn"_s);
        if (comZt->count() > 0)
            comZt->setCurrentIndex(0);
    }
    setAdminValue();
    m_filling = false;
    // Cleared on each showing; only a successful login or a cancelled change of operator sets it.
    m_keepRunning = false;
}

void TF_Login::comZtPropertiesChange()
{
    if (m_filling)
        return;
    Errors::guard([this] { setAdminValue(); });
}

void TF_Login::setAdminValue()
{
    // The previous set's operators never stay in the list, also when this
    // set cannot be read.
    comAdmin->clear();
    const int set = comZt->currentIndex();
    if (set >= 0) {
        // A set that cannot be opened is reported, and lists nobody; the
        // user may choose another.
        const QString file = Combos::getComboCode(comZt, set);
        // Operators are listed only when opening the set got through the guard; a failure in the
        // fill itself is guarded separately and leaves the list empty.
        if (Errors::guard([&file] { Db::openAccountSet(file); }))
            Errors::guard([this] {
                Combos::fillCxComboBox(comAdmin, u"jxc_admin"_s, u"a_name"_s, u"id"_s, u"0"_s,
                                       {});
            });
    }
    // With no operator listed, the empty-password hint is removed, since no operator is there to
    // have one.
    if (comAdmin->count() > 0)
        comAdmin->setCurrentIndex(0);
    else
        lMsg->clear();

    // A change of set always clears the typed password and puts the focus there.
    tpwd->clear();
    tpwd->setFocus();
}

void TF_Login::setPwd()
{
    lMsg->clear();
    if (comAdmin->currentIndex() < 0)
        return;
    // The hint shows only for an operator whose stored password is empty.
    if (Users::hasEmptyPassword(comAdmin->currentText()))
        lMsg->setText(emptyPasswordHint);
}

void TF_Login::btnOKClick()
{
    // An empty set or operator list gets the same message as a wrong password.
    if (comZt->currentIndex() < 0 || comAdmin->currentIndex() < 0) {
        Dialogs::messages().information(Users::Texts::wrongLoginPassword);
        return;
    }
    const std::optional<Users::LoggedOperator> found =
        Users::findByPassword(comAdmin->currentText(), tpwd->text());
    if (!found) {
        Dialogs::messages().information(Users::Texts::wrongLoginPassword);
        tpwd->clear();
        tpwd->setFocus();
        return;
    }

    Session::State &state = Session::state();
    state.localIP = Login::localIPAddress();
    state.curOperatorName = found->name;
    state.curRoleSN = found->roleSN;
    // The set's combo code is its data-file name; TF_Backup2 turns it into the file to copy, and
    // formClose reopens it.
    state.curDbFileName = Combos::getComboCode(comZt, comZt->currentIndex());
    state.curAccountSetName = comZt->currentText();

    // The panes and the post-login timer; the timer fires once the steps
    // below are done.
    if (Startup::MainWindow *main = Startup::mainWindow())
        main->loggedIn();
    m_keepRunning = true;

    // The operator is logged in from here on: a step that fails is shown
    // and the login completes, so nobody is locked out by a log or a skin.
    Errors::guard([] {
        Db::Tx tx;
        Session::writeLog(loginLogNote);
        tx.commit();
    });
    Errors::guard([] { Session::loadSettings(); });
    // An upgrade error is shown (a DbError as its plain text, anything else through
    // Errors::handle), and the login still goes on to accept.
    try {
        // An older set is brought up to date off the GUI thread, the login
        // painted under the progress dialog.
        if (Upgrade::upgradeNeeded())
            LongWork::runOnAccountSet(this, BackupWork::Texts::upgrading,
                                      [](Db::Connection &connection) { Upgrade::upgradeDatabase(connection); });
    } catch (const DbError &error) {
        Dialogs::messages().plain(error.text());
    } catch (...) {
        Errors::handle(std::current_exception());
    }
    Errors::guard([] { Skins::apply(TF_Skin::adminSkinName()); });

    // Reached whatever failed above, so the login is always accepted once the password matched.
    accept();
}

void TF_Login::btnCancelClick()
{
    reject();
}

void TF_Login::formClose()
{
    // A first login, or any accepted dialog, needs no restoring; only a cancelled change of
    // operator does.
    if (result() == QDialog::Accepted || m_mode != Mode::ChangeOfOperator)
        return;
    // Cancelled (by the button, Esc or the window's close button) while
    // another operator is working: the dialog has switched the open
    // database to the sets it showed, so the current login's set is opened
    // again and the login stays as it was.
    m_keepRunning = true;
    Errors::guard([] { Db::openAccountSet(Session::state().curDbFileName); });
}

bool TF_Login::formKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    // Return and Enter log in even while a combo has the focus; every other key returns false
    // rather than going to the base dialog.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5:
        // Also while a list has the focus.
        Errors::guard([this] { btnOKClick(); });
        return true;
    default:
        return false;
    }
}

QString Login::localIPAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : i.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                return ip.toString();
        }
    }
    return u"127.0.0.1"_s;
}
