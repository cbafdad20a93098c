#pragma once

#include "reportwindow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QMenu;

// One item of the kind filter: a caption and the ledger flag it keeps; an
// empty flag shows every row.
struct StatisticsKind
{
    QString caption;
    QString flag;
};

// A statistics window's second view (汇总表): its grid, print and statement.
struct StatisticsSummary
{
    ReportView view;
    std::function<Db::Rows(const Reports::LedgerRowQuery &query)> rows;
};

// What makes one statistics window: a descriptor, and at most a statement
// builder of its own.
struct StatisticsDescriptor
{
    QString caption;
    ReportPartyBox party;
    QStringList partnerFlags;   // the kinds of the party side (cj, xs ...)
    QStringList departmentFlags; // the kinds of departments (sc, ly ...)
    QString keywordLabel;
    QStringList keywordColumns;
    // The goods class box, none when empty.
    QString classLabel;
    bool classSingleClick = false;
    // The class tree draws no bold red choice and no leaf icons.
    bool classPlain = false;
    // The list carries the class name (`gc_name`).
    bool classJoin = false;
    // Kind filter items in menu order, the first showing every row.
    QList<StatisticsKind> kinds;
    // The document list (单据表).
    ReportView list;
    // Grid::Right flags the print needs.
    int printRights = Grid::NoRight;
    // The document list's print also gets the variable `title`: the caption.
    bool titleVariable = false;
    // The document kinds "查看单据" previews.
    QStringList viewedPrefixes;
    std::optional<StatisticsSummary> summary;
    // The document list's statement; Reports::ledgerRows when empty.
    std::function<Db::Rows(const Reports::LedgerRowQuery &query)> listRows;
};

// The grid columns of a movement list, by the window's date caption and
// price rights: "单据号" with "记录数：" in its footer, the date with the row
// count, "相关单位", goods code and name, the class name when asked,
// "单价", "数量" and "总金额" (quantity and amount summed in red), unit,
// model, colour, the line remark "备注" and the document note under
// `noteCaption` (hidden when `noteShown` is false).
namespace StatisticsColumns {

QList<Grid::Column> movement(const QString &dateCaption, int priceRights, bool noteShown,
                             const QString &noteCaption = QStringLiteral("单据备注"),
                             bool withClass = false);

} // namespace StatisticsColumns

// The statistics windows: the report frame with the date range and its
// presets, the party box over partners and departments, the keyword box,
// the optional class box, the kind filter "数据过滤", "查看单据" (and a double
// click) through DocumentPreview, "打印", "导出" and "退出".
class StatisticsWindow : public ReportWindow
{
    Q_OBJECT
public:
    explicit StatisticsWindow(StatisticsDescriptor descriptor, QWidget *parent = nullptr);

    const StatisticsDescriptor &descriptor() const { return m_d; }
    // The statement's inputs from the window's choices.
    Reports::LedgerRowQuery currentQuery() const;
    // Kind filter item `index` (0 shows every row); nothing while another
    // view than the document list shows.
    void filterKind(int index);
    // "查看单据": previews the current row's document.
    void viewDocument();
    QMenu *kindMenu() const { return m_kindMenu; }

protected:
    void query() override;
    void openWindow() override;
    void rowActivated() override { viewDocument(); }
    QMap<QString, QString> printVariables() const override;

private:
    StatisticsDescriptor m_d;
    QMenu *m_kindMenu = nullptr;
};
