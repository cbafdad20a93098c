#pragma once

#include "basedialog.h"

class QComboBox;
class QPushButton;

// "更换皮肤": the operator picks one of the skin names; each pick is shown at
// once over the whole program, and only "确定更换" keeps it (stored as the
// operator's skin in jxc_skin). Closing the window otherwise puts back the
// skin that was on screen when it opened.
//
// The one instance also applies skins for the rest of the shell: the main
// window's first skin (changeSkin) and the operator's skin at login
// (setAdminSkin).
class TF_Skin : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Skin(QWidget *parent = nullptr);

    // Puts the named skin on the whole program (an unknown name gives the
    // default skin).
    void changeSkin(const QString &name);
    // Puts the current operator's skin on the program.
    void setAdminSkin();

    // The current operator's stored skin; an operator without one is given
    // the default skin, stored at once.
    static QString adminSkinName();

    void formActivate() override;
    void formClose() override;

    QComboBox *comSkin = nullptr;
    QPushButton *btnOK = nullptr;

private:
    void comSkinPropertiesChange(int index);
    void btnOKClick();

    QString m_inUse;
    bool m_confirmed = false;
};
