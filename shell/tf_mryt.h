#pragma once

#include "basedialog.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// The daily tips of jxc_mryt. The tip last shown carries state "1" and the
// date it was shown; every other tip state "0". A day shows one tip: the one
// shown today, if any, else the one after the last shown, by id, wrapping
// round to the first, so that over the days every tip comes up in turn.
namespace DailyTip {

struct Tip
{
    qint64 id = 0;  // 0: no tip (the table is empty)
    QString text;
};

// The tip of the day at the window's opening, stored as shown today.
Tip tipOfTheDay();
// The tip after / before `id` by id, wrapping round; stored as shown today.
Tip next(qint64 id);
Tip previous(qint64 id);
// The "show at start" switch (cs_mryt).
void setShowAtStart(bool on);

} // namespace DailyTip

// "每日一贴", shown after each login and from the help centre.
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
