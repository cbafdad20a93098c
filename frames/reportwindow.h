#pragma once

#include "basedialog.h"
#include "datagrid.h"
#include "reports/statistics.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class ClassTree;
class DateEdit;
class DatePresetButton;
class FilteredLineEdit;
class LookupPanel;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

// A command of a report window's tool bar.
struct ReportAction
{
    QString objectName;
    QString caption;
    // Disabled, and doing nothing, while the shown grid has no rows.
    bool needsRows = false;
    // Grid::Right flags the login must grant; without them the command is
    // disabled.
    int rights = Grid::NoRight;
    // A further condition of the window (a login right); unset: none.
    std::function<bool()> allowed;
};

// The party box of a report window: a line edit, a chooser button and a
// lookup panel over the active partners of one side, and in the statistics
// windows every department as "d" + its code.
struct ReportPartyBox
{
    QString label;                  // "供货商/部门："
    Reports::PartySide side = Reports::PartySide::Suppliers;
    bool withDepartments = true;
    Reports::PartyOrder order = Reports::PartyOrder::ByCode;
    // Fields of Reports::partyRows the panel filters on (code, name,
    // shortcode).
    QStringList filterFields;
    QString boxName = QStringLiteral("tGhsName");
    QString chooserName = QStringLiteral("btnGhsSele");
    QString panelName;
    QString gridName;
    QString okName;
    QString exitName;
    // An emptied box clears the chosen code at the next query (statistics);
    // otherwise the code is kept for the window's commands and filters only
    // while the box holds text (money and ledger windows). Text typed but
    // never chosen keeps the earlier code either way.
    bool emptyBoxClears = true;
    // Esc hides an open panel instead of closing the window.
    bool escHidesPanel = false;
    // F5 chooses the panel's row while it shows; otherwise F5 is not bound.
    bool f5Chooses = false;
};

// The names of a report window's date boxes and their preset button.
struct ReportDateNames
{
    QString from = QStringLiteral("tdate1");
    QString to = QStringLiteral("tdate2");
    QString menu = QStringLiteral("btnMenu");
};

// One view of a report window: a radio button (when the window has more
// than one view) and a grid of its own.
struct ReportView
{
    QString radioName;    // "rDjb"
    QString caption;      // "单据表"
    QString panelName;    // "RzPanel_Djb"
    QString gridName;     // "cxGrid1"
    QList<Grid::Column> columns;
    QList<Grid::Band> bands;
    // The list print of the view; no template: the view does not print.
    QString templateName;
    QString dataset;
    // The print reads every row of the query, whatever the grid's filter
    // shows; otherwise the shown rows.
    bool printsAllRows = true;
};

// The shape of every report window: a FormDialog assembled by its subclass
// from optional parts — the date range with its presets, a party box, a
// keyword box, a goods class box, the query button, the tool bar's commands
// and one grid per view — each control named as the subclass says. The
// subclass runs its statement in query(); the frame keeps the choices (the
// chosen party code is the window's own) and runs the shared commands:
// list print, export, the "复制单据号(&Z)" popup and F2.
class ReportWindow : public FormDialog
{
    Q_OBJECT
public:
    explicit ReportWindow(QWidget *parent = nullptr);

    // ---- The choices ---------------------------------------------------------
    QString fromText() const;     // "yyyy-MM-dd"
    QString toText() const;       // "yyyy-MM-dd"
    // The chosen party: "" for all, a partner code or "d" + a department code.
    QString partyCode() const { return m_partyCode; }
    // The party the statement filters by: partyCode(), or "" when the box is
    // empty and the window keeps its code (see ReportPartyBox).
    QString partyFilter() const;
    // The party box's text as typed, trimmed; "" without a party box.
    QString partyText() const;
    QString keyword() const;
    // The class the filter uses: "" for all classes (the root).
    QString classCode() const { return m_classCode; }

    int viewCount() const { return int(m_views.size()); }
    int currentView() const { return m_currentView; }
    void setCurrentView(int view);
    DataGrid *grid(int view = 0) const;
    DataGrid *shownGrid() const { return grid(m_currentView); }
    LookupPanel *partyPanel() const { return m_partyPanel; }
    QFrame *classPanel() const { return m_classPanel; }
    // The keyword and class boxes; nullptr where the window has none.
    QLineEdit *keywordBox() const;
    QLineEdit *classBox() const { return m_classBox; }

    // Runs the query (F2, the query button, a date preset, a chosen party
    // or class): hides the party panel, clears the party code when the box
    // was emptied (ReportPartyBox::emptyBoxClears), then query().
    void runQuery();

    // ---- The shared commands ---------------------------------------------------
    // Prints the shown view through its template with `date1`, `date2` and
    // the extra variables.
    void printView(const QMap<QString, QString> &extraVariables = {});
    void exportView();
    // Copies the current row's document number of the first view.
    void copyNumber();

protected:
    // ---- Assembly, in the order the parts appear ------------------------------
    void addDates(const QString &label = QStringLiteral("查询时间："),
                  const ReportDateNames &names = {});
    void addPartyBox(const ReportPartyBox &box);
    void addKeywordBox(const QString &label,
                       const QString &objectName = QStringLiteral("tKey"));
    // A control of the window's own on the query bar, after a caption.
    void addBarWidget(const QString &label, QWidget *widget);
    // "商品类别：" `tsplb` with the panel `RzPanel_GClass`; the tree chooses
    // on a double click or "确定", or also on a single click. A plain tree
    // draws neither the chosen class bold and red nor the leaf icons.
    void addClassBox(const QString &label, bool singleClickChooses, bool plainTree = false);
    void addQueryButton(const QString &objectName = QStringLiteral("btnSearch2"),
                        const QString &caption = QStringLiteral("查询(F2)"));
    int addView(const ReportView &view);
    QPushButton *addAction(const ReportAction &action, std::function<void()> run);
    QToolButton *addMenuAction(const ReportAction &action, QMenu *menu);
    // The popup "复制单据号(&Z)" on every grid, offered while the first
    // view has rows.
    void addNumberPopup(const QString &numberField = QStringLiteral("gl_djh"));
    // A widget of the window's own on the tool bar, after its commands.
    void addToolWidget(QWidget *widget);
    // A widget of the window's own after the view radio buttons.
    void addViewBarWidget(QWidget *widget);

    // ---- What the subclass does ----------------------------------------------
    // Runs the statements and fills the grids.
    virtual void query() = 0;
    // The variables of the shown view's print besides date1 and date2.
    virtual QMap<QString, QString> printVariables() const { return {}; }
    // A double click on a row of the shown view.
    virtual void rowActivated() {}

    // Opening: dates from the first of the month to today, party box and
    // code emptied, panels hidden, party rows and class tree read, the
    // grids take the login's display, the command states follow; then the
    // subclass's opening (openWindow()) and the query.
    void formActivate() override;
    virtual void openWindow() {}
    bool formKeyDown(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void updateActions();

private:
    void chooseClass();
    void placeClassPanel();

    QHBoxLayout *m_bar = nullptr;
    QHBoxLayout *m_tools = nullptr;
    QHBoxLayout *m_radios = nullptr;
    QStackedWidget *m_stack = nullptr;

    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    DatePresetButton *m_presets = nullptr;

    ReportPartyBox m_partySpec;
    QLineEdit *m_partyBox = nullptr;
    LookupPanel *m_partyPanel = nullptr;
    QString m_partyCode;

    FilteredLineEdit *m_key = nullptr;

    QLineEdit *m_classBox = nullptr;
    QFrame *m_classPanel = nullptr;
    ClassTree *m_classTree = nullptr;
    QString m_classCode;

    struct View
    {
        ReportView spec;
        DataGrid *grid = nullptr;
        QRadioButton *radio = nullptr;
    };
    QList<View> m_views;
    QButtonGroup *m_viewGroup = nullptr;
    int m_currentView = 0;

    struct Action
    {
        ReportAction spec;
        QWidget *widget = nullptr;
    };
    QList<Action> m_actions;
    QString m_numberField = QStringLiteral("gl_djh");
};
