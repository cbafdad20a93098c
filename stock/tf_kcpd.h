#pragma once

#include "documentwindow.h"

class QPushButton;

// "库存盘点": stock takings (PD) on the document window frame, without a
// party: a line holds the counted and the book quantity; the review moves
// the stock by their difference at the average cost. The lists show the
// difference 差异数量, the valuation price 核算单价 and the gain or loss
// 盈亏金额 as the review posts it. The query tab has two views and the bulk
// cancel of every document posted after the latest reviewed stock taking.
class TF_Kcpd : public DocumentWindow
{
    Q_OBJECT
public:
    static Frames::DocumentDescriptor makeDescriptor();
    explicit TF_Kcpd(QWidget *parent = nullptr);

    QMap<QString, QString> entryPrintVariables() override;

    // 取消盘点之后的全部单据.
    void btnUnChkAllClick();

protected:
    QString partyCheck() override;
    Documents::Saved saveEntry(const QString &number, const Documents::HeaderInput &header,
                               bool reviewFollows) override;
    void entryOpened() override;
    Db::Rows entryLineRows(const QString &number) override;
    Db::Rows pendingLineRows(qint64 headerId) override;
    Db::Rows documentLineRows(const QString &number) override;
    Db::Rows pendingRows(const QString &key) override;
    Db::Rows queryRows(const Frames::QueryView &view, const QueryFilter &filter) override;

private:
    QPushButton *m_unChkAll = nullptr;
};
