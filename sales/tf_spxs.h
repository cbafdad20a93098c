#pragma once

#include "documentwindow.h"

// The sales window (商品销售, kind XS): goods sold to a customer are entered
// by barcode or picker, saved (settled at the amount paid or with the rest
// on the customer's account), reviewed on save into the stock and
// receivable ledgers, and printed. The document window frame with the
// sale's particulars: the customer panel and its editors, prices by
// customer, the stock check of a scanned line, the prepayment question;
// the pending sales with their review and date dialogs, the reviewed sales
// in three views with cancel review and the whole-document return.
class TF_Spxs : public DocumentWindow
{
    Q_OBJECT
public:
    explicit TF_Spxs(QWidget *parent = nullptr);

    // The window's descriptor (its tests look names up here).
    static Frames::DocumentDescriptor makeDescriptor();

    // The entry print's variables: the frame's, with the customer's note and
    // the customer's debt after this sale (ljqkje): the balance, plus the
    // rest due only when the rest goes on the account (a sale settled at the
    // paid amount books no debt).
    QMap<QString, QString> entryPrintVariables() override;

    // Texts of the scanned line's stock check.
    static const QString stockShort;
    static const QString stockShortQuestion;

    // 微信收款(F6): the entry's amount collected through the payment window;
    // the paid box takes the amount it hands back.
    void btnWxskClick();
    static const QString noLinesToCollect;

protected:
    std::pair<QString, QString> defaultParty() override;
    QString partyQuestion() override;
    Db::Rows partyRows() override;
    Documents::Saved saveEntry(const QString &number, const Documents::HeaderInput &header,
                               bool reviewFollows) override;
    std::optional<Documents::LineInput> barcodeLine(const QString &text) override;
    bool acceptBarcodeLine(const Documents::LineInput &line) override;
    void entryOpened() override;
    // Gift lines ("(赠品)") are edited in the gift line editor.
    QString lineEditorFor(const DataGrid &lines) override;
    // 材料套料出库(F3) issues a kit (KitPicker::runKitIssue).
    void runExtraCommand(const Frames::ExtraCommand &command) override;
};
