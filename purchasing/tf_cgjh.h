#pragma once

#include "documentwindow.h"

// The purchase receipt window (采购入库, kind CJ): goods received from a
// supplier are entered, saved unreviewed, reviewed into the stock and
// payable ledgers and looked up again. The document window frame with the
// receipt's particulars: the supplier panel and its editors, the barcode
// panel, the settlement choice and amount paid, the save that settles at
// the amount paid, the whole-document return of the query tab.
class TF_Cgjh : public DocumentWindow
{
    Q_OBJECT
public:
    explicit TF_Cgjh(QWidget *parent = nullptr);

    // The window's descriptor (its tests look names up here).
    static Frames::DocumentDescriptor makeDescriptor();

protected:
    std::pair<QString, QString> defaultParty() override;
    Documents::Saved saveEntry(const QString &number, const Documents::HeaderInput &header,
                               bool reviewFollows) override;
    std::optional<Documents::LineInput> barcodeLine(const QString &text) override;
};
