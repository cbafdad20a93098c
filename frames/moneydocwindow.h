#pragma once

#include "moneydoceditor.h"
#include "reportwindow.h"

class QAction;
class QMenu;

// What one money document window is made of: one descriptor per kind.
struct MoneyDocDescriptor
{
    QString kind;             // YS SK YF FK
    QString caption;          // "应收款登记"
    ReportPartyBox party;     // tKhName1 / tkey with its panel
    QString partyNameColumn;  // kh_name / ghs_name
    QString partyNameCaption; // "客户名称" / "供货商名称"
    QString amountColumn;     // k_yfje / k_sfje
    QString amountCaption;    // "应收金额"
    int reviewRight = 0;      // wlzk position of review and cancel review
    QString listTemplate;     // "yskdjb"
    QString voucherTemplate;  // "ysyfysk"
    QString reviewQuestion;
    QString cancelQuestion;
    QString deleteQuestion;
    MoneyDocEditorDescriptor editor;
};

// The window of one kind of money document: lists the documents of a date
// range (of one party when the party box holds text), adds and modifies
// them through the kind's editor, deletes entered ones, reviews them one by
// one or all at once, cancels a review, previews one document's voucher,
// prints and exports the list. Every write is a MoneyDocs command.
class MoneyDocWindow : public ReportWindow
{
    Q_OBJECT
public:
    explicit MoneyDocWindow(MoneyDocDescriptor descriptor, QWidget *parent = nullptr);

    const MoneyDocDescriptor &descriptor() const { return m_d; }

    void add();
    void modify();
    void remove();
    void reviewAll();
    // The popup's 审核(&Z) / 取消审核(&Z) on the current row.
    void reviewOrCancel();
    void viewVoucher();
    QMenu *popupMenu() const { return m_popup; }
    // Sets the popup's enabling and caption for the current row.
    void preparePopup();

    // How the editor is opened; tests replace it. Returns the editor's result.
    std::function<MoneyDocEditor::Result(MoneyDocEditor &)> openEditor;

protected:
    void query() override;
    void openWindow() override;
    void rowActivated() override { modify(); }

private:
    bool currentReviewed() const;
    qint64 currentId() const;
    void refresh();

    MoneyDocDescriptor m_d;
    QMenu *m_popup = nullptr;
    QAction *m_popupAdd = nullptr;
    QAction *m_popupModify = nullptr;
    QAction *m_popupDelete = nullptr;
    QAction *m_popupReview = nullptr;
    QPushButton *m_checkAll = nullptr;
};
