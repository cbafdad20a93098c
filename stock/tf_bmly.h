#pragma once

#include "documentwindow.h"

class DataGrid;
class DateEdit;
class DatePresetButton;
class FilteredLineEdit;
class QComboBox;

// "部门领用": department requisitions (LY) on the document window frame:
// goods leave stock at cost for a department. Besides the frame's three
// tabs it has the combined query 综合查询 over the reviewed lines with what
// was issued, returned and consumed. The entry number keeps the day it was
// taken on; the total box is the lines' cost and may be overtyped.
class TF_Bmly : public DocumentWindow
{
    Q_OBJECT
public:
    enum { CombinedTab = 3 };

    static Frames::DocumentDescriptor makeDescriptor();
    explicit TF_Bmly(QWidget *parent = nullptr);

    bool formKeyDown(QKeyEvent *event) override;
    QMap<QString, QString> entryPrintVariables() override;

    // 综合查询.
    void btnSearch4Click();
    void btn_ChaKan4Click();
    void btn_Prin4Click();
    void btn_Export4Click();
    DataGrid *combinedGrid() const { return m_combined; }

protected:
    std::optional<Documents::LineInput> barcodeLine(const QString &text) override;
    bool acceptBarcodeLine(const Documents::LineInput &line) override;
    void entryOpened() override;
    void departmentAdd() override;
    Db::Rows pendingRows(const QString &key) override;
    Db::Rows queryRows(const Frames::QueryView &view, const QueryFilter &filter) override;
    Db::Rows summaryLowerRows(const QueryFilter &filter, const DataGrid &upper) override;
    void extraTabShown(int tab) override;
    // 材料套料领用(F3) issues a kit at cost (KitPicker::runKitIssue).
    void runExtraCommand(const Frames::ExtraCommand &command) override;

private:
    QWidget *buildCombinedTab();

    FilteredLineEdit *m_key4 = nullptr;
    DateEdit *m_from4 = nullptr;
    DateEdit *m_to4 = nullptr;
    DatePresetButton *m_presets4 = nullptr;
    QComboBox *m_dept4 = nullptr;
    DataGrid *m_combined = nullptr;
};
