#include "tf_pwdmodi.h"

#include "db/tx.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "services/session.h"
#include "services/users.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TF_PwdModi::TF_PwdModi(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_PwdModi"_s);
    setWindowTitle(u"修改密码"_s);
    setEnterMovesFocus(true);

    aname = new QLabel;
    aname->setObjectName(u"aname"_s);
    tOldPwd = new QLineEdit;
    tOldPwd->setObjectName(u"tOldPwd"_s);
    tnewpwd = new FilteredLineEdit;
    tnewpwd->setObjectName(u"tnewpwd"_s);
    tnewpwd2 = new FilteredLineEdit;
    tnewpwd2->setObjectName(u"tnewpwd2"_s);
    for (QLineEdit *edit : {tOldPwd, static_cast<QLineEdit *>(tnewpwd),
                            static_cast<QLineEdit *>(tnewpwd2)}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMinimumWidth(190);
    }
    btnOK = new QPushButton(u"修改(F5)"_s);
    btnOK->setObjectName(u"btnOK"_s);
    btnExit = new QPushButton(u"退出(Esc)"_s);
    btnExit->setObjectName(u"btnExit"_s);
    for (QPushButton *b : {btnOK, btnExit}) {
        b->setMinimumWidth(90);
        b->setFocusPolicy(Qt::TabFocus);
    }

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(12);
    const QList<std::pair<QString, QWidget *>> rows{
        {u"操  作  员："_s, aname},
        {u"当前密码："_s, tOldPwd},
        {u"新 密  码："_s, tnewpwd},
        {u"再次输入新密码："_s, tnewpwd2},
    };
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new QLabel(rows.at(i).first);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(label, i, 0);
        fields->addWidget(rows.at(i).second, i, 1);
    }
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(16);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TF_PwdModi::formActivate()
{
    aname->setText(Session::state().curOperatorName);
    tOldPwd->clear();
    tnewpwd->clear();
    tnewpwd2->clear();
    tOldPwd->setFocus();
}

bool TF_PwdModi::btnOKClick()
{
    const QString name = Session::state().curOperatorName;
    QString refusal;
    const bool done = Errors::guard([&] {
        Db::Tx tx;
        refusal = Users::passwordChangeRefusal(name, tOldPwd->text(), tnewpwd->text(),
                                               tnewpwd2->text());
        if (!refusal.isEmpty())
            return;
        Users::changePassword(name, tnewpwd->text());
        tx.commit();
    });
    if (!done)
        return false;
    if (!refusal.isEmpty()) {
        Dialogs::messages().information(refusal);
        return false;
    }
    Dialogs::messages().information(Users::Texts::passwordChanged);
    accept();
    return true;
}

bool TF_PwdModi::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        btnOKClick();
        return true;
    }
    return false;
}
