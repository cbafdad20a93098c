#pragma once

#include "basedialog.h"
#include "ledger/commands.h"

#include <QString>
#include <optional>

class CodeCombo;
class MoneyEdit;
class QLabel;
class QPlainTextEdit;

namespace Frames {

// What a member of the review dialog family adds: its kind, captions and
// whether its settlement is a choice or a fixed text. The amounts are shown
// as the user thinks of them (a return's, stored negative, positive) and
// the amount paid is handed to the review with that sign; the store writes
// the kind's sign.
struct ReviewMember
{
    QString formName;        // "TF_Cgjh_Check"
    QString kind;            // "CJ"
    QString dueCaption;      // "应付金额："
    QString paidCaption;     // "实付金额："
    QString settlementWord;  // Goods::fillSettlementCombo's word ("cg"); "" = fixed text
    QString settlementText;  // the fixed text: "余款记入应付帐款"
    QString partyCaption = QStringLiteral("供  货  商：");
    // The amounts show only with the sale price right (rightShowSalePrice);
    // the stored amount paid is reviewed all the same.
    bool amountsBySalePriceRight = false;
    // The objectName of the amount paid edit.
    QString paidName = QStringLiteral("tsfje");
};

// "单据审核确认": confirms the review of one pending document (by header id)
// with the amount paid, the settlement and the note. 审核通过 (F5) runs the
// store's review: its refusal is shown, its questions are asked before the
// review's transaction, and the dialog closes in every case. Made for each
// use; the opener reloads its pending list afterwards.
class ReviewDialog : public FormDialog
{
    Q_OBJECT
public:
    explicit ReviewDialog(ReviewMember member, QWidget *parent = nullptr);

    // The opener's parameter: the pending header to review.
    void setHeaderId(qint64 headerId) { m_headerId = headerId; }
    // What the review did; none when it was not run (取消, a No, a refusal
    // of the check).
    const std::optional<Ledger::Outcome> &outcome() const { return m_outcome; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    void btnOKClick();
    void btnCancelClick();

private:
    ReviewMember m_m;
    qint64 m_headerId = 0;
    std::optional<Ledger::Outcome> m_outcome;
    QLabel *m_number;
    QLabel *m_date;
    QLabel *m_party;
    QLabel *m_author;
    QLabel *m_due;
    QLabel *m_dueCaption = nullptr;
    QLabel *m_paidCaption = nullptr;
    QLabel *m_paidUnit = nullptr;
    MoneyEdit *m_paid;
    CodeCombo *m_settlement = nullptr;
    QPlainTextEdit *m_note;
};

} // namespace Frames
