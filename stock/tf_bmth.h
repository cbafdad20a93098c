#pragma once

#include "documentwindow.h"

class DataGrid;
class DateEdit;
class DatePresetButton;
class FilteredLineEdit;
class QComboBox;

// "部门退回": returns of requisitioned goods (LT) on the document window
// frame. Every return line points at the requisition line it gives back;
// the review raises that line's returned quantity. A fourth tab lists the
// reviewed requisitions with goods still outstanding, returned whole from
// there or written off as consumed. The entry number keeps the day it was
// taken on; the department locks while the entry has lines.
class TF_Bmth : public DocumentWindow
{
    Q_OBJECT
public:
    enum { OutstandingTab = 3 };

    static Frames::DocumentDescriptor makeDescriptor();
    explicit TF_Bmth(QWidget *parent = nullptr);

    bool formKeyDown(QKeyEvent *event) override;
    QMap<QString, QString> entryPrintVariables() override;

    // 待退回单据查询.
    void btnSearch4Click();
    void setDjcx();
    void btn_Zdrk4Click();
    void btn_QxckClick();
    void btn_Export4Click();
    DataGrid *outstandingGrid() const { return m_requisitions; }
    DataGrid *outstandingLinesGrid() const { return m_lines; }

protected:
    void entryOpened() override;
    void departmentAdd() override;
    Db::Rows pendingRows(const QString &key) override;
    Db::Rows queryRows(const Frames::QueryView &view, const QueryFilter &filter) override;
    Db::Rows summaryLowerRows(const QueryFilter &filter, const DataGrid &upper) override;
    void extraTabShown(int tab) override;

private:
    QWidget *buildOutstandingTab();

    FilteredLineEdit *m_key4 = nullptr;
    DateEdit *m_from4 = nullptr;
    DateEdit *m_to4 = nullptr;
    DatePresetButton *m_presets4 = nullptr;
    QComboBox *m_dept4 = nullptr;
    DataGrid *m_requisitions = nullptr;
    DataGrid *m_lines = nullptr;
};
