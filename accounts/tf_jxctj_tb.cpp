/*
 * Builds the 出库成本价同步 dialog: a start date, fixed notes and two buttons, and on confirmation runs
 * Ledger::repriceIssues from that date. formActivate sets the start date each time the dialog
 * opens. btnSaveClick asks a question, runs the re-pricing inside Errors::guard with a progress
 * callback, then accepts on success or rejects on refusal or failure. F5 reaches the same path
 * through formKeyDown.
 */
#include "tf_jxctj_tb.h"

#include "clock.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "ledger/reprice.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::Literals::StringLiterals;

TF_Jxctj_Tb::TF_Jxctj_Tb(QWidget *parent) : FormDialog(parent)
{
    setObjectName(u"TF_Jxctj_Tb"_s);
    setWindowTitle(u"出库成本价同步"_s);
    setKeyPreview(true);

    auto *layout = new QVBoxLayout(this);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(u"开始同步日期："_s));
    m_start = new DateEdit;
    m_start->setObjectName(u"tdate1"_s);
    dateRow->addWidget(m_start);
    dateRow->addStretch(1);
    layout->addLayout(dateRow);

    auto *group = new QGroupBox(u"出库成本价同步说明"_s);
    auto *groupLayout = new QVBoxLayout(group);
    const QStringList notes = {
        u"1、通常情况下不需要进行出库成本价同步。"_s,
        u"2、当先录入了销售等出库单据，后补录了日期更早的采购入库单据时，出库单据的成本价会与实际成本价不一致，此时可以使用本功能同步出库成本价。"_s,
        u"3、正常的业务顺序应是先入库，后出库。"_s,
        u"4、同步会修改数据，并且不可恢复，同步前请先备份数据。"_s,
    };
    for (const QString &note : notes) {
        auto *label = new QLabel(note);
        label->setWordWrap(true);
        groupLayout->addWidget(label);
    }
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *save = new QPushButton(u"确定(F5)"_s);
    save->setObjectName(u"btnSave"_s);
    auto *exit = new QPushButton(u"退出(Esc)"_s);
    exit->setObjectName(u"btnExit"_s);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(exit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    resize(460, 300);
}

void TF_Jxctj_Tb::formActivate()
{
    // Subtracting day-1 days gives the first of the current month, so for a today whose day is 17,
    // addDays(-16) lands on day 1; addMonths(-1) then moves to day 1 of the previous month.
    const QDate thisMonth = Clock::today().addDays(1 - Clock::today().day());
    m_start->setValue(thisMonth.addMonths(-1));
}

void TF_Jxctj_Tb::btnSaveClick()
{
    // Any answer but Yes rejects, so the dialog closes without changing data.
    if (Dialogs::messages().question(u"价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？"_s)
        != Dialogs::Answer::Yes) {
        reject();
        return;
    }
    const QString from = m_start->dateText();
    // guard returns false when the work failed; the dialog then rejects and no completion message
    // shows.
    const bool done = Errors::guard([&] {
        // Shown only when the work takes longer than half a second.
        std::unique_ptr<QProgressDialog> progress;
        QElapsedTimer clock;
        clock.start();
        Ledger::repriceIssues(from, [&](int count, int total) {
            // The progress dialog is created only on the first callback after 500 ms, with its
            // range set from that callback's total. It has no cancel button, so the run cannot be
            // stopped midway. The unique_ptr destroys it when the guarded lambda ends.
            if (!progress && clock.elapsed() > 500) {
                progress = std::make_unique<QProgressDialog>(windowTitle(), QString(), 0, total, this);
                progress->setCancelButton(nullptr);
                progress->setWindowModality(Qt::WindowModal);
                progress->show();
            }
            if (progress)
                progress->setValue(count);
        });
    });
    if (!done) {
        reject();
        return;
    }
    Dialogs::messages().information(u"单价同步完成！"_s);
    accept();
}

bool TF_Jxctj_Tb::formKeyDown(QKeyEvent *event)
{
    // F5 runs the same confirmation as the button and counts as handled; other keys go to the base
    // handler.
    if (event->key() == Qt::Key_F5) {
        btnSaveClick();
        return true;
    }
    return FormDialog::formKeyDown(event);
}
