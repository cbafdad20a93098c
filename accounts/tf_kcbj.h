#pragma once

#include "basedialog.h"

class DataGrid;
class FilteredLineEdit;
class LookupPanel;
class QCheckBox;
class QLineEdit;
class QTabWidget;

// 今日事件提醒: the goods below their minimum stock (商品库存量报警, the page
// shown at every opening) and the customers who still owe money (我方收款提醒).
// Shown after each login and by the main window's 库存报警; reads only.
class TF_Kcbj : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Kcbj(QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    DataGrid *lowStockGrid() const { return m_lowStock; }
    DataGrid *receivablesGrid() const { return m_receivables; }
    LookupPanel *customerPanel() const { return m_panel; }
    QCheckBox *allCustomers() const { return m_all; }

    void queryLowStock();
    // The customer box's name, "全部客户" counting as empty, lists every
    // customer; any other text lists the customer chosen in the panel last
    // (selCustomerSN), or none when none was chosen since it was cleared.
    void queryReceivables();
    void printLowStock();
    // "查询全部客户": box and chosen customer emptied, panel hidden, query.
    void chooseAllCustomers();

protected:
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pageShown(int page);

    QTabWidget *m_pages = nullptr;
    FilteredLineEdit *m_key = nullptr;
    DataGrid *m_lowStock = nullptr;
    QLineEdit *m_customer = nullptr;
    LookupPanel *m_panel = nullptr;
    QCheckBox *m_all = nullptr;
    DataGrid *m_receivables = nullptr;
    bool m_opening = false;
};
