#pragma once

#include "basedialog.h"
#include "partyledgerwindow.h"

class QLabel;

// The recompute dialog of an account ledger window: it rewrites the running
// balances of the chosen party, or of every party of the side (forbidden
// ones too) when the window's name box is empty, from the window's start
// date, and the parties' balance fields. It takes the window's choices as
// its input and reports whether it recomputed.
class BalanceRecalcDialog : public FormDialog
{
    Q_OBJECT
public:
    explicit BalanceRecalcDialog(BalanceRecalcInput input, QWidget *parent = nullptr);

    // Shows the dialog modally; true when it recomputed.
    static bool run(const BalanceRecalcInput &input, QWidget *parent = nullptr);

    bool recomputed() const { return m_recomputed; }
    // "确定(F5)": the question, then the recomputation.
    void btnSaveClick();
    void btnExitClick() { reject(); }

protected:
    bool formKeyDown(QKeyEvent *event) override;

private:
    bool customers() const { return m_input.side == u"kh"; }

    BalanceRecalcInput m_input;
    QLabel *m_party = nullptr;
    QLabel *m_start = nullptr;
    bool m_recomputed = false;
};
