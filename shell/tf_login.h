#pragma once

#include "basedialog.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog: an account set from the catalogue, one of its
// operators, the password. Choosing a set opens its database at once,
// since the operators (and their roles, skins and parameters) live inside
// each set; so the open database follows the dialog until it closes.
//
// At start-up a dialog closed without a login ends the program. In
// change-of-operator mode closing it in any way keeps the current login and
// opens the current login's database again. The dialog is kept for the run,
// so each opener sets the mode (FormRegistry::open's prepare).
class TF_Login : public FormDialog
{
    Q_OBJECT
public:
    enum class Mode { StartUp, ChangeOfOperator };

    explicit TF_Login(QWidget *parent = nullptr);

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }

    // The opening routine: fills the sets (default first) and the first
    // set's operators.
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void formClose() override;

    // Opens the selected set and lists its operators.
    void setAdminValue();
    // The hint for the selected operator ("初始密码为空").
    void setPwd();

    void btnOKClick();
    void btnCancelClick();

    // Set by a login, and by any close in change-of-operator mode; when the
    // dialog has closed without it, the program ends.
    bool keepRunning() const { return m_keepRunning; }

private:
    void comZtPropertiesChange();

    QLabel *Image1;
    QComboBox *comZt;
    QComboBox *comAdmin;
    QLineEdit *tpwd;
    QLabel *lMsg;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    // While the set list is being filled its selection changes open nothing.
    bool m_filling = false;
    bool m_keepRunning = false;
    Mode m_mode = Mode::StartUp;
};

namespace Login {

// The machine's address for the login state: the first IPv4 address of an
// interface that is up and not the loopback, else "127.0.0.1".
QString localIPAddress();

} // namespace Login
