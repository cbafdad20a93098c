/*
 * Builds and runs the dialog that recomputes receivable or payable balances for one ledger side.
 * The constructor lays out the labels and buttons from the caller's input, and run() shows it
 * modally and reports the outcome. Saving first checks that a party was picked, then asks for
 * confirmation, then hands the party list to Ledger inside Errors::guard. A progress dialog
 * appears only on slow runs.
 */
#include "balancerecalcdialog.h"

#include "dialogs.h"
#include "errors.h"
#include "ledger/balances.h"
#include "reports/partyledger.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text is written once in receivable terms and reworded for the payable side.
QString explanation(bool customers)
{
    QString text =
        u"通常情况下不需要重新计算应收款，由于未知原因出现期末应收金\r\r额与期初应收、本期应收、"
        "本期已收之间的计算值不一致时，可以\r\r使用本功能重新计算期末应收金额。\r\r此功能只用于期末"
        "应收金额与期初应收、本期应收、本期已收之间\r\r的计算值不一致的情况。"_s;
    // This runs before the line breaks are made. For example, "期末应收金\r\r额" becomes "期末应付金\r\r额"
    // and then "期末应付金\n额".
    if (!customers)
        text.replace(u"应收"_s, u"应付"_s).replace(u"已收"_s, u"已付"_s);
    // Each pair of carriage returns is one line break.
    return text.replace(u"\r\r"_s, u"\n"_s);
}

} // namespace

// Any side other than "kh" is treated as the supplier side, for the object name, title and labels
// alike.
BalanceRecalcDialog::BalanceRecalcDialog(BalanceRecalcInput input, QWidget *parent)
    : FormDialog(parent), m_input(std::move(input))
{
    setObjectName(customers() ? u"TF_Yskgl_Js"_s : u"TF_Yfkgl_Js"_s);
    setWindowTitle(customers() ? u"重新计算应收款"_s : u"重新计算应付款"_s);
    setKeyPreview(true);

    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(customers() ? u"客户名称："_s : u"供货商名称："_s), 0, 0);
    m_party = new QLabel;
    m_party->setObjectName(u"ghsname"_s);
    fields->addWidget(m_party, 0, 1);
    fields->addWidget(new QLabel(u"开始计算日期："_s), 1, 0);
    m_start = new QLabel;
    m_start->setObjectName(u"ksrq"_s);
    fields->addWidget(m_start, 1, 1);
    layout->addLayout(fields);

    auto *group = new QGroupBox(customers() ? u"重新计算应收款说明"_s : u"重新计算应付款说明"_s);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLabel(u"说明："_s));
    auto *text = new QLabel(explanation(customers()));
    text->setObjectName(u"lblExplain"_s);
    groupLayout->addWidget(text);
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

    // The party that will be recomputed, by the chosen code: typed text
    // never chooses a party.
    const QString all = customers() ? u"所有客户"_s : u"所有供货商"_s;
    // An empty or blank name box means all parties, shown as the "all" label whatever partyCode
    // holds.
    m_party->setText(m_input.nameBox.trimmed().isEmpty()
                         ? all
                         : Reports::partyName(m_input.side, m_input.partyCode));
    m_start->setText(m_input.from);
}

// The result comes from m_recomputed, which is set only after a recomputation that completed, not
// from how the dialog was closed.
bool BalanceRecalcDialog::run(const BalanceRecalcInput &input, QWidget *parent)
{
    BalanceRecalcDialog dialog(input, parent);
    dialog.centreOnOwner();
    dialog.openModal();
    return dialog.recomputed();
}

void BalanceRecalcDialog::btnSaveClick()
{
    // This must test the name box the same way the constructor does, so the label and the
    // recomputed parties agree.
    const bool all = m_input.nameBox.trimmed().isEmpty();
    // A non-empty name box with no chosen code means the user typed a name without picking one, so
    // nothing runs and the dialog stays open.
    if (!all && m_input.partyCode.isEmpty()) {
        Dialogs::messages().information(customers() ? u"请选择客户！"_s : u"请选择供货商！"_s);
        return;
    }
    const QString question =
        customers() ? u"重新计算可能会修改期末应收金额，\r\n\r\n并且不可恢复。现在是否重新计算？"_s
                    : u"重新计算可能会修改期末应付金额，\r\n\r\n并且不可恢复。现在是否重新计算？"_s;
    // Any answer but Yes closes the dialog unchanged, and run() then returns false.
    if (Dialogs::messages().question(question) != Dialogs::Answer::Yes) {
        reject();
        return;
    }

    // When guard reports a failure, the dialog stays open and m_recomputed stays false, so the
    // user can retry or exit.
    const bool done = Errors::guard([&] {
        const QStringList parties =
            all ? Ledger::partyCodes(m_input.side) : QStringList{m_input.partyCode};
        // Shown only when the work takes longer than half a second.
        std::unique_ptr<QProgressDialog> progress;
        QElapsedTimer clock;
        clock.start();
        Ledger::recalcPartyBalancesFrom(
            m_input.side, parties, m_input.from, [&](int count, int total) {
                // The progress dialog is created once, on the first callback after 500 ms. Its
                // range is fixed from the total passed in that call, and every later call only
                // moves its value.
                if (!progress && clock.elapsed() > 500) {
                    progress = std::make_unique<QProgressDialog>(windowTitle(), QString(), 0,
                                                                 total, this);
                    // With no cancel button the recomputation cannot be broken off halfway.
                    progress->setCancelButton(nullptr);
                    progress->setWindowModality(Qt::WindowModal);
                    progress->show();
                }
                if (progress)
                    progress->setValue(count);
            });
    });
    if (!done)
        return;
    m_recomputed = true;
    Dialogs::messages().information(u"重新计算完成！"_s);
    accept();
}

// F5 does what the "确定(F5)" button does. Other keys go to the base class, which presumably handles
// Esc.
bool BalanceRecalcDialog::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnSaveClick();
        return true;
    }
    return FormDialog::formKeyDown(event);
}
