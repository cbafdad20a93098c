#include "tf_skin.h"

#include "db/sql.h"
#include "db/tx.h"
#include "errors.h"
#include "services/session.h"
#include "skins.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TF_Skin::TF_Skin(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Skin"_s);
    setWindowTitle(u"更换皮肤"_s);
    resize(436, 161);

    auto *label = new QLabel(u"请选择皮肤："_s);
    comSkin = new QComboBox;
    comSkin->setObjectName(u"comSkin"_s);
    comSkin->addItems(Skins::names());
    comSkin->setMaxVisibleItems(20);
    comSkin->setCurrentIndex(-1);
    comSkin->setMinimumWidth(220);
    btnOK = new QPushButton(u"确定更换"_s);
    btnOK->setObjectName(u"btnOK"_s);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(comSkin, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 18);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(comSkin, &QComboBox::currentIndexChanged, this,
            [this](int index) { Errors::guard([&] { comSkinPropertiesChange(index); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Errors::guard([&] { btnOKClick(); }); });
}

void TF_Skin::changeSkin(const QString &name)
{
    Skins::apply(name);
}

QString TF_Skin::adminSkinName()
{
    const QString operatorName = Session::state().curOperatorName;
    const QString name = Db::getSqlValue(u"SELECT skin_name FROM jxc_skin WHERE a_name = ?"_s,
                                         {operatorName});
    if (!name.isEmpty())
        return name;
    Db::Tx tx;
    // A row with an empty name is given the default rather than a second row.
    if (Db::exists(u"SELECT 1 FROM jxc_skin WHERE a_name = ?"_s, {operatorName}))
        Db::execSql(u"UPDATE jxc_skin SET skin_name = ? WHERE a_name = ?"_s,
                    {Skins::defaultSkin, operatorName});
    else
        Db::execSql(u"INSERT INTO jxc_skin (skin_name, a_name) VALUES (?, ?)"_s,
                    {Skins::defaultSkin, operatorName});
    tx.commit();
    return Skins::defaultSkin;
}

void TF_Skin::setAdminSkin()
{
    changeSkin(adminSkinName());
}

void TF_Skin::formActivate()
{
    m_inUse = Skins::current();
    m_confirmed = false;
    // Selecting the stored name shows it; a stored name that is not in the
    // list leaves the list without a selection and the skin as it is.
    const int index = comSkin->findText(adminSkinName(), Qt::MatchExactly);
    {
        const QSignalBlocker quiet(comSkin);
        comSkin->setCurrentIndex(index);
    }
    comSkinPropertiesChange(index);
}

void TF_Skin::comSkinPropertiesChange(int index)
{
    if (index >= 0)
        changeSkin(comSkin->itemText(index));
}

void TF_Skin::btnOKClick()
{
    // Without a selection there is nothing to store.
    if (comSkin->currentIndex() >= 0) {
        Db::Tx tx;
        Db::execSql(u"UPDATE jxc_skin SET skin_name = ? WHERE a_name = ?"_s,
                    {comSkin->currentText(), Session::state().curOperatorName});
        tx.commit();
        m_confirmed = true;
    }
    accept();
}

void TF_Skin::formClose()
{
    if (!m_confirmed && Skins::current() != m_inUse)
        changeSkin(m_inUse);
}
