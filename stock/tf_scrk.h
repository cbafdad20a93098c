#pragma once

#include "documentwindow.h"

// The production windows on the document window frame: "生产入库"
// (TF_Scrk, SC) takes finished products into stock at cost from a production
// department, "次品返工" (TF_Sctk, ST) gives defective ones back out for
// rework. Both keep their documents in jxc_scrkd / jxc_scrksp, told apart by
// sc_flag 1 / -1, and share one goods picker and one line editor, which
// they hand their kind. Lines are valued at the goods' average cost; the
// query views show what the documents did to stock, signed.
class ProductionWindow : public DocumentWindow
{
    Q_OBJECT
public:
    // The descriptor of the kind, "SC" or "ST".
    static Frames::DocumentDescriptor makeDescriptor(const QString &kind);
    explicit ProductionWindow(const QString &kind, QWidget *parent = nullptr);

    QMap<QString, QString> entryPrintVariables() override;

protected:
    std::optional<Documents::LineInput> barcodeLine(const QString &text) override;
    void departmentAdd() override;
    Db::Rows pendingRows(const QString &key) override;
    Db::Rows queryRows(const Frames::QueryView &view, const QueryFilter &filter) override;
    Db::Rows summaryLowerRows(const QueryFilter &filter, const DataGrid &upper) override;
};

class TF_Scrk : public ProductionWindow
{
    Q_OBJECT
public:
    explicit TF_Scrk(QWidget *parent = nullptr) : ProductionWindow(QStringLiteral("SC"), parent) {}
};

class TF_Sctk : public ProductionWindow
{
    Q_OBJECT
public:
    explicit TF_Sctk(QWidget *parent = nullptr) : ProductionWindow(QStringLiteral("ST"), parent) {}
};
