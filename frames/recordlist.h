#pragma once

#include "basedialog.h"
#include "datagrid.h"
#include "db/datamodule.h"
#include "db/rows.h"
#include "recordeditor.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>

class FilteredLineEdit;
class QLabel;
class QMenu;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

// The record-list window of administration and master data (operators,
// roles, account sets; goods lists, suppliers, customers, lookups): a button
// bar, an optional search bar, a read-only grid over the records, a popup
// menu on the grid, and the add/modify editors of recordeditor.h. One class
// serves every kind; the descriptor says what the kind has, and a kind with
// state or commands of its own (the operators' copy and paste, the account
// sets' catalogue connection) is a small subclass that keeps its descriptor
// and overrides the opening or closing routine.
//
// How a window uses it:
//
//     class TF_Admin : public RecordList {
//     public:
//         explicit TF_Admin(QWidget *parent = nullptr) : RecordList(descriptor(), parent) {}
//     };
//
//     RecordList::Descriptor d;
//     d.formName = u"TF_Admin"_s;                  // class name = objectName
//     d.caption = u"操作员设置"_s;
//     d.read = [] { return Users::operatorRows(); };  // a core routine
//     d.columns = {{.field = u"a_sn"_s, .caption = u"编号"_s,
//                   .footer = {Grid::Footer::Kind::Count}}, ...};
//     d.search = {.label = u"请输入操作员的相关信息进行查询："_s,
//                 .fields = {u"a_name"_s, u"a_sn"_s}};
//     d.actions = {RecordList::addAction(), RecordList::modifyAction(),
//                  RecordList::deleteAction(), RecordList::exitAction()};
//     d.addEditor = [](QWidget *p) { return new TF_Admin_Add(p); };
//     d.modifyEditor = [](QWidget *p) { return new TF_Admin_Modi(p); };
//     d.deleteGuards = {   // in order; the first refusal is shown
//         [](const Db::Row &r) { return Users::hasBusiness(r.text(u"a_name"_s))
//                                    ? u"该操作员已发生过业务，不能删除！"_s : QString(); }};
//     d.deleteQuestion = u"您确定要删除当前操作员吗！"_s;
//     d.deleteRecord = [](const Db::Row &r) { Users::deleteOperator(r.text(u"a_sn"_s)); };
//
// Behaviour:
// - Opening (formActivate) hands the login's rights and number formats to
//   the grid (GridDisplay::ofLogin) and reads the rows; closing lets them
//   go. The filter typed in the search bar stays from one opening to the
//   next.
// - The search (its key, F2 by default, or its button): the key is the
//   trimmed text, escaped with Text::sanitizeText as the records store typed
//   text; a row passes when any of the search fields contains the key as
//   typed or escaped, ignoring case. An empty key shows every row. The
//   search box drops ! " % & ' , = ? @ [ ] \ ^ as they are typed.
// - Add opens the add editor; Modify (its button, a double click on a row)
//   opens the modify editor on a copy of the current row once every modify
//   guard passed. After an editor saved, the rows are read again and the
//   saved record (its savedKey) becomes the current row.
// - Delete: the delete guards in order (the first refusal is shown and
//   stops), then the question ("信息提醒", Yes/No), then one Db::Tx in which
//   the guards run again (another workstation may have changed the books
//   since) and deleteRecord writes; afterDelete runs after the commit.
// - Modify, Delete and actions marked needsRows do nothing on an empty list.
// - The keys of the actions run them from anywhere in the window; Esc closes.
class RecordList : public FormDialog
{
    Q_OBJECT
public:
    // A refusal text for the row, or "" to let the command go on.
    using Guard = std::function<QString(const Db::Row &)>;

    struct Action
    {
        enum class Kind { Add, Modify, Delete, Exit, Custom };
        QString objectName;          // "btn_Add"
        QString caption;             // "增加"
        Kind kind = Kind::Custom;
        int key = 0;                 // Qt::Key that runs it; 0 none
        bool needsRows = false;      // Custom: nothing on an empty list
        std::function<void(RecordList &)> run; // Custom
        // A drop-down of these items instead of a command of its own.
        QList<Action> menu;
    };

    struct PopupItem
    {
        QString objectName;          // the QAction's objectName ("btnRAdd")
        QString caption;             // "增加(&V)"
        QString action;              // runs the bar action of that objectName
        std::function<void(RecordList &)> run; // or this
        bool separator = false;      // a separator line (nothing else read)
        bool checkable = false;
    };

    struct Search
    {
        QString label;               // "请输入操作员的相关信息进行查询："
        QStringList fields;          // the fields the key is looked for in
        QString note;                // a blue note after the button ("" none)
        QString editName = QStringLiteral("tkey");
        QString buttonName = QStringLiteral("btnSearch2");
        QString buttonCaption = QStringLiteral("查询(F2)");
        int key = Qt::Key_F2;
    };

    struct Descriptor
    {
        QString formName;            // class name and objectName ("TF_Admin")
        QString caption;             // window title
        QSize size = QSize(640, 440);

        // The rows: the core routine that reads them, or the shared query
        // of that name (opened with its own statement) to which the grid is
        // bound. The window holds no statement of its own.
        std::function<Db::Rows()> read;
        QString sharedQuery;
        // The database the delete's Tx is opened on.
        Db::Target target = Db::Target::AccountSet;
        // The column that identifies a record across a new read.
        QString keyField = QStringLiteral("id");

        QString gridName = QStringLiteral("cxGridView");
        QList<Grid::Column> columns;
        bool hasSearch = false;
        Search search;

        QList<Action> actions;       // the button bar, in order
        QList<PopupItem> popup;      // the grid's right-click menu ("" none)
        // Before the popup shows: enable and check its items.
        std::function<void(RecordList &, QMenu &)> beforePopup;
        // The action a double click on a row runs ("" none).
        QString doubleClickAction = QStringLiteral("btn_Modi");

        // The editors, made on first use and kept with the window. A kind
        // with one editor for both modes leaves modifyEditor empty.
        std::function<RecordEditor *(QWidget *parent)> addEditor;
        std::function<RecordEditor *(QWidget *parent)> modifyEditor;
        QList<Guard> modifyGuards;

        QList<Guard> deleteGuards;
        QString deleteQuestion;
        std::function<void(const Db::Row &)> deleteRecord;       // inside the Tx
        std::function<void(RecordList &, const Db::Row &)> afterDelete;
    };

    // The standard bar actions with the names and captions most windows use.
    static Action addAction(const QString &caption = QStringLiteral("增加"));
    static Action modifyAction(const QString &caption = QStringLiteral("修改"));
    static Action deleteAction(const QString &caption = QStringLiteral("删除"));
    static Action exitAction(const QString &caption = QStringLiteral("退出"));

    explicit RecordList(Descriptor descriptor, QWidget *parent = nullptr);
    ~RecordList() override;

    const Descriptor &descriptor() const { return m_descriptor; }

    void formActivate() override;
    void formClose() override;
    bool formKeyDown(QKeyEvent *event) override;

    // ---- Rows --------------------------------------------------------------
    // Reads the rows again; the current row stays on the same record (or
    // moves to the record whose key is `key`, when given).
    void reload(const QVariant &key = {});
    bool hasRows() const;
    // A copy of the current row (one row), empty when there is none.
    Db::Rows currentRecord() const;
    DataGrid *grid() const { return m_grid; }

    // ---- Commands --------------------------------------------------------
    // Runs the bar or popup action of that objectName (as its click does).
    void runAction(const QString &objectName);
    virtual void addRecord();
    virtual void modifyRecord();
    virtual void deleteRecord();
    // The search bar's command.
    void searchKeys();

    // The editors (made on first use).
    RecordEditor *editor(RecordEditor::Mode mode);

    // ---- Parts -----------------------------------------------------------
    QPushButton *button(const QString &objectName) const;
    QMenu *popupMenu() const { return m_popup; }
    FilteredLineEdit *searchEdit() const { return m_searchEdit; }
    // The column under the grid, for the controls of a subclass.
    QVBoxLayout *bodyLayout() const { return m_body; }

protected:
    // Opens an editor and reads the rows again when it saved.
    void openEditor(RecordEditor::Mode mode);
    // The first refusal of the guards for the row, "" when all pass.
    static QString firstRefusal(const QList<Guard> &guards, const Db::Row &row);

private:
    void build();
    QHBoxLayout *buildButtonBar();
    QWidget *buildSearchBar();
    void buildPopup();
    const Action *findAction(const QString &objectName) const;
    void run(const Action &action);
    Db::Rows readRows() const;

    Descriptor m_descriptor;
    DataGrid *m_grid = nullptr;
    FilteredLineEdit *m_searchEdit = nullptr;
    QMenu *m_popup = nullptr;
    QVBoxLayout *m_body = nullptr;
    QList<QPushButton *> m_buttons;
    RecordEditor *m_addEditor = nullptr;
    RecordEditor *m_modifyEditor = nullptr;
};
