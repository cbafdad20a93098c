#pragma once

#include "documentwindow.h"

// The sales returns window (顾客退货, kind XT): goods customers bring back
// are entered, saved unreviewed, reviewed back into stock and off the
// customer's receivable, and looked up again. The document window frame
// with the return's particulars: header amounts stored negated, the rest
// always to the customer's account, the customer locked while the return
// has lines, no print on save, a query tab that keeps its view and finds
// numbers too, and the whole-document return of a sale taken over at
// opening.
class TF_Xsth : public DocumentWindow
{
    Q_OBJECT
public:
    explicit TF_Xsth(QWidget *parent = nullptr);

    // The window's descriptor (its tests look names up here).
    static Frames::DocumentDescriptor makeDescriptor();

    // Closing forgets a sale waiting to be returned whole.
    void formClose() override;

protected:
    std::pair<QString, QString> defaultParty() override;
    Db::Rows partyRows() override;
    // The whole-document return: the sale named by returnDocNumber.
    void entryOpened() override;
};
