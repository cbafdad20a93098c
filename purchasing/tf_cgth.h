#pragma once

#include "documentwindow.h"

// The purchase return window (采购退货, kind CT): goods given back to a
// supplier are entered, saved unreviewed, reviewed out of stock and into
// the payable ledger and looked up again. The document window frame with
// the return's particulars: header amounts stored negated, the remainder
// always to the supplier's account, the supplier locked while the return
// has lines, and the whole-document return of a purchase receipt taken
// over at opening.
class TF_Cgth : public DocumentWindow
{
    Q_OBJECT
public:
    explicit TF_Cgth(QWidget *parent = nullptr);

    // The window's descriptor (its tests look names up here).
    static Frames::DocumentDescriptor makeDescriptor();

protected:
    std::pair<QString, QString> defaultParty() override;
    // The whole-document return: the receipt named by returnDocNumber.
    void entryOpened() override;
};
