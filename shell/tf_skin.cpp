#include "tf_skin.h"

#include "db/tx.h"
#include "errors.h"
#include "services/operatorskins.h"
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
    // A list drop-down, so that it shows 20 rows: the style's own menu-like
    // drop-down ignores the row count and shows them all, or a few.
    comSkin->setStyleSheet(u"QComboBox { combobox-popup: 0; }"_s);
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
    return OperatorSkins::skinOf(Session::state().curOperatorName, Skins::defaultSkin);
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
        OperatorSkins::store(Session::state().curOperatorName, comSkin->currentText());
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
