#pragma once

#include "basedialog.h"

class QLabel;
class QTimer;

// The splash window shown while the program starts: three status texts,
// one per tick of its timer, and it closes itself on the third tick. Only
// its timer closes it; Esc and Alt+F4 do nothing.
class TF_Loading : public FormDialog
{
    Q_OBJECT
public:
    // tickMs is the time of one step (a second in the program; tests
    // shorten it).
    explicit TF_Loading(int tickMs = 1000, QWidget *parent = nullptr);

    void formActivate() override;
    bool canClose() override { return false; }

    // One step of the timer: 1 -> 2 -> 3 -> closed.
    void Timer1Timer();
    int step() const { return m_step; }

private:
    QLabel *Image1;
    QLabel *lMsg;
    QTimer *Timer1;
    int m_tickMs;
    int m_step = 0;
};
