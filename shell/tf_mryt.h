#pragma once

#include "basedialog.h"
#include "services/dailytips.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// "每日一贴", shown after each login and from the help centre: one tip a
// day in turn (DailyTip), the previous and next ones on request.
class TF_Mryt : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Mryt(QWidget *parent = nullptr);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    // The id of the tip on screen (0 before the first and with no tips).
    qint64 currentTipId() const { return m_tipId; }

    QLabel *lMsg = nullptr;
    QCheckBox *chkDisp = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnExit = nullptr;

private:
    void btnPrevClick();
    void btnNextClick();
    void btnExitClick();
    void showTip(const DailyTip::Tip &tip);

    qint64 m_tipId = 0;
};
