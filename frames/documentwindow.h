#pragma once

#include "basedialog.h"
#include "documentdescriptor.h"
#include "ledger/commands.h"
#include "db/rows.h"
#include "ledger/documents.h"
#include "preview.h"

#include <QHash>
#include <QMap>
#include <QPoint>
#include <QString>
#include <functional>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <utility>

class DataGrid;
class DateEdit;
class DatePresetButton;
class FilteredLineEdit;
class LookupPanel;
class MoneyEdit;
class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QWidget;

namespace Frames {
class EntryTab;
class PendingTab;
class QueryTab;
}

// The window of one kind of stock document, in three tabs on `cxPage`:
//
//   entry   (cxTab1) the document being entered: its lines are the current
//           operator's lines under the entry number (Documents::entryLines),
//           written from the first line on; the save writes the header.
//   pending (cxTab2) the saved, unreviewed documents of every operator,
//           with their lines; lines can still be added, changed and
//           deleted, the document re-dated, deleted, reviewed.
//   query   (cxTab3) the reviewed documents of a date range in two or three
//           views; previews, cancel review, list prints, exports.
//
// The frame (this class) builds the window from the descriptor and keeps
// what the tabs share: the party panels, keys, the forms opened by key, the
// hooks of the members. Each tab is a class of its own (entrytab.h,
// pendingtab.h, querytab.h) that reads the same descriptor; the public
// methods of a tab below forward to it (defined in the tab's source), and
// a tab reaches the members' hooks through the window.
//
// One class serves every member; the descriptor (documentdescriptor.h) and
// the kind table say what differs, and a member subclass overrides the few
// hooks below. The window writes nothing itself: every change is a command
// of the document store (Documents) or of the review commands (Ledger),
// one transaction each; what a command refuses is shown ("系统提示"), what
// it asks is asked before its transaction opens. The lists come from
// DocumentReads and show through DataGrid::setRows.
//
// Life of the entry (D6): the opening routine (formActivate) runs when the
// window is opened and after every save, never when one of its own dialogs,
// a message box or a print closes: the entry keeps its party, date, amounts,
// note and tab. Lines left unsaved under the number by the same operator
// show again when the number comes round again.
//
// The number: at opening the next number of the document date's day
// (Numbering::getNewDjNoForDate over the saved headers). Leaving the date
// box, and before a save or a line add whose number belongs to another day,
// renumbers the entry (Documents::renumberEntry); the save moves the lines
// to a fresh number when another operator's lines or a header carry it.
//
// The forms the window opens (pickers, line editors, review and date
// dialogs, party and goods editors, the import) are opened by FormRegistry
// key; a key the program does not have yet shows "该功能尚未提供！". The
// window hands them what they work on as dynamic properties of the form,
// set just before it opens: "documentKind", "documentNumber" and
// "documentDate" (the entry), "headerId" (a pending document), "lineId"
// (the line under the cursor), "recordId" (the party the modify editor
// edits; an editor of the record-editor frame also gets the row itself).
//
// Process-wide hand-over values the window still uses, because they are
// read after another window closed: returnDocNumber (the whole-document
// return, read by the return window at its next opening) and passValue
// (around the goods add editor). Everything else is the window's own state.
class DocumentWindow : public FormDialog
{
    Q_OBJECT
public:
    enum Tab { EntryTab = 0, PendingTab = 1, QueryTab = 2 };
    // What prints: the entry's own document (its lines and the window's
    // fields) or a stored one (its lines and stored header).
    enum class PrintSource { Entry, Stored };
    // The query tab's filter: the range, the key box, the department code
    // ("" every department).
    struct QueryFilter
    {
        QString from;
        QString to;
        QString key;
        QString department;
    };
    QueryFilter queryFilter() const;

    explicit DocumentWindow(Frames::DocumentDescriptor descriptor, QWidget *parent = nullptr);
    ~DocumentWindow() override;

    const Frames::DocumentDescriptor &descriptor() const { return m_d; }
    const Ledger::Kind &kind() const;

    // ---- Frame -------------------------------------------------------------
    void formActivate() override;          // the opening routine
    bool canClose() override;              // the unsaved-document question
    void formClose() override;
    bool formKeyDown(QKeyEvent *event) override;
    // Places the barcode panel and sizes the lower panels for the height.
    void formResize();
    // Clicks the button (or runs the menu item) of that objectName; nothing
    // while it is disabled or hidden.
    void runCommand(const QString &objectName);
    bool commandEnabled(const QString &objectName) const;

    // ---- Entry tab ----------------------------------------------------------
    QString entryNumber() const;
    QString entryDate() const;
    QString partyCode() const;
    void setParty(const QString &code, const QString &name);
    // Shows the operator's lines of the number.
    void openGridViewData(const QString &number);
    // The entry's amounts (and the line buttons).
    void updateBottomJe();
    void setButtons();
    bool hasEntryLines() const;

    void btnAddOldClick();
    void btnAddNewClick();
    void btnModiClick();
    void btnDelClick();
    void btnImportClick();
    void btnOKClick();
    void btnCancelClick();
    void dateCgChange();
    void dateCgCloseUp();
    void dateCgExit();
    // Enter in the barcode box.
    void tSptmEnter();
    void setBarcodePanelShown(bool shown);
    // Where the next line comes from: the barcode box while the barcode
    // panel shows, else the entry grid (after the party is chosen).
    void focusEntry();
    // The barcode panel's place for the window's height, before any drag.
    QPoint barcodePanelPlace() const;

    // The variables of the entry's own document print: the company, the
    // date, the note, the party as the box shows it with its contact from
    // its record, the amounts due and paid with their capitals.
    virtual QMap<QString, QString> entryPrintVariables();
    // Prints or previews a document: the entry's own (its number) or a
    // stored one.
    bool setPrinPara(const QString &number, PrintSource source, Report::Mode mode);

    // ---- Pending tab -----------------------------------------------------------
    void cxPageChange(int tab);
    void btnSearch2Click();
    // The lines of the pending document under the cursor.
    void setShspList();
    // Re-totals the pending document under the cursor (after its lines changed).
    void updateCheckShdjYfje();
    // The pending document under the cursor: header id, 0 when none.
    qint64 pendingHeaderId() const;
    // The party of the pending document under the cursor; "" without one.
    QString pendingPartner() const;
    // The date of the pending document under the cursor ("yyyy-MM-dd"; the
    // entry's date when none).
    QString pendingDate() const;
    QString pendingNumber() const;

    void btnAddClick();
    void btnTab2ModiClick();
    void btnDeleClick();
    void btn_DateClick();
    void btn_ChaKanClick();
    void btn_CheckClick();
    void btn_DeleClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btn_ExitClick();
    // The popup's review of one document (its review dialog).
    void reviewOneClick();
    // Reviews one saved document as it stands: checks, asks, runs, shows
    // the refusal. Review on save and review all use it.
    Ledger::Outcome checkDj(qint64 headerId);

    // ---- Query tab ------------------------------------------------------------
    void btnSearch1Click();
    // Shows view `index` of the descriptor's views and runs the query.
    void setView(int index);
    int currentView() const;
    void setDjDetailList();
    void setGoodsList();
    void btn_Chakan3Click();
    void btn_Prin3Click();
    void btn_Export3Click();
    void btn_UnChkClick();
    void btnWholeReturnClick();

    // ---- Parts -------------------------------------------------------------
    QTabWidget *page() const { return m_page; }
    DataGrid *grid(const QString &objectName) const;
    QAbstractButton *button(const QString &objectName) const;
    LookupPanel *partyPanel() const { return m_partyPanel; }
    LookupPanel *secondPartyPanel() const { return m_partyPanel2; }
    QFrame *barcodePanel() const;
    MoneyEdit *paidEdit() const;
    MoneyEdit *dueEdit() const;
    DateEdit *dateEdit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

    // ---- Hooks of the members -----------------------------------------------
    // The party a new document starts with: {code, name}.
    virtual std::pair<QString, QString> defaultParty();
    // "" when the save may go on, else the refusal shown.
    virtual QString partyCheck();
    // After partyCheck, before the save's confirmation: a Yes/No question
    // about the party ("" none); No ends the save, nothing written.
    virtual QString partyQuestion();
    // The rows of the party panels (default: the kind's partners).
    virtual Db::Rows partyRows();
    // The save command (its Tx is the caller's).
    virtual Documents::Saved saveEntry(const QString &number, const Documents::HeaderInput &header,
                                       bool reviewFollows);
    // The line a scanned barcode adds; nullopt when nothing matches.
    virtual std::optional<Documents::LineInput> barcodeLine(const QString &text);
    // Runs last in the opening routine, the new entry shown.
    virtual void entryOpened();
    // False when a scanned line is not to be added (the member told why).
    virtual bool acceptBarcodeLine(const Documents::LineInput &line);
    // The line editor of the line under the cursor of `lines` (the entry's
    // or the pending document's grid): the descriptor's unless the member
    // edits some lines in another editor.
    virtual QString lineEditorFor(const DataGrid &lines);

    // ---- Department documents -----------------------------------------------
    // The department list's last item was chosen: the member opens its
    // department list, which refills the combo; the combo stays empty when
    // nothing was chosen.
    virtual void departmentAdd();
    // Refills the department combo (departments in id order, then the add
    // item) and selects the code ("" the first department).
    void fillDepartments(const QString &code = {});
    // The rows of the entry grid, the pending lines and a query document's
    // lines (lowerShowsLines): the store's lines unless the member adds
    // columns of its own.
    virtual Db::Rows entryLineRows(const QString &number);
    virtual Db::Rows pendingLineRows(qint64 headerId);
    virtual Db::Rows documentLineRows(const QString &number);
    // Lists of members with memberPendingRows / queryDepartmentCombo /
    // memberQueryRows.
    virtual Db::Rows pendingRows(const QString &key);
    virtual Db::Rows queryRows(const Frames::QueryView &view, const QueryFilter &filter);
    virtual Db::Rows summaryLowerRows(const QueryFilter &filter, const DataGrid &upper);
    // What an extra command of the descriptor does (default: opens its form
    // for the entry or the focused pending document, see ExtraCommand).
    virtual void runExtraCommand(const Frames::ExtraCommand &command);
    // Extra tabs after the query tab: the member adds them after the frame
    // is built; tabShown runs when one is entered.
    int addExtraTab(QWidget *tab, const QString &caption);
    virtual void extraTabShown(int tab);
    // A member's own command on the entry tab, a button placed after the
    // amounts: its click runs `slot` as the frame's commands run (a refusal
    // shown, any other error to the program's handler), and runCommand,
    // commandEnabled, button() and the key bindings know it by objectName.
    QAbstractButton *addEntryButton(const QString &objectName, const QString &caption,
                                    std::function<void()> slot);

private:
    // The tabs build their parts with the frame's makers and reach the
    // members' hooks through the window.
    friend class Frames::EntryTab;
    friend class Frames::PendingTab;
    friend class Frames::QueryTab;

    void build();
    // The frame's name of a part the member may have renamed ("" when the
    // name was given to another part).
    QString frameName(const QString &objectName) const;
    void runFrameCommand(const QString &objectName);
    void buildPartyPanels();
    QAbstractButton *makeButton(const QString &objectName, const QString &caption,
                                void (DocumentWindow::*slot)());
    DataGrid *makeGrid(const Frames::GridSpec &spec);
    QMenu *makePopup(const QString &objectName, const QList<Frames::PopupItem> &items,
                     DataGrid *grid);
    void applyColumnSettings();
    void addExtraCommands(QBoxLayout *row, int tab);
    void applyPriceRight();

    // Runs a command: a refusal is shown, any other error goes to the
    // program's handler. False when it threw.
    bool command(const std::function<void()> &f);
    // Opens a form by key (or tells that it is not part of the program yet).
    // `properties` are set on the form besides the frame's own.
    std::optional<int> openForm(const QString &key, qint64 headerId = 0, qint64 lineId = 0,
                                const Db::Rows &record = {},
                                const QVariantMap &properties = {});

    // The party panels.
    void reloadPartyList();
    void partyChosen(const QString &code, const QString &name);
    void partyAdd();
    void partyModify();
    void secondPanelAll();
    void secondPanelCurrent();
    void secondPanelChosen();

    Frames::DocumentDescriptor m_d;

    QTabWidget *m_page = nullptr;
    QHash<QString, QAbstractButton *> m_buttons;
    QHash<QString, DataGrid *> m_grids;
    QHash<QString, QAction *> m_actions;
    // Commands without a button of their own (the popup's review of one).
    QHash<QString, void (DocumentWindow::*)()> m_commandsByName;

    std::unique_ptr<Frames::EntryTab> m_entry;
    std::unique_ptr<Frames::PendingTab> m_pending;
    std::unique_ptr<Frames::QueryTab> m_query;
    LookupPanel *m_partyPanel = nullptr;
    LookupPanel *m_partyPanel2 = nullptr;
};
