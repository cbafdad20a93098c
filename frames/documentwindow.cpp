/*
 * Runs a three-tab document window (entry, pending, query) driven by a DocumentDescriptor. The
 * constructor creates the tab objects; build() puts their widgets into one tab page, builds two
 * party lookup panels and applies the descriptor's renames. Buttons, popup actions and named slots
 * are kept in maps keyed by object name, and runCommand turns a renamed member name back into the
 * frame's name before it triggers anything. User actions pass through command(), which turns
 * exceptions into messages. formActivate resets the tabs in a fixed order each time the form is
 * activated, and the hook methods return empty defaults.
 */
#include "documentwindow.h"

#include "datagrid.h"
#include "dialogs.h"
#include "documentframe.h"
#include "documentpreview.h"
#include "edits.h"
#include "entrytab.h"
#include "errors.h"
#include "goodseditoropening.h"
#include "goodspicker.h"
#include "ledger/documentreads.h"
#include "ledger/kinds.h"
#include "lineeditor.h"
#include "lookuppanel.h"
#include "pendingtab.h"
#include "querytab.h"
#include "recordeditor.h"
#include "services/session.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::DocumentFrame;

// Returns true only when f finishes without throwing. A Ledger::Refusal shows its text, and any
// other exception goes to Errors::handle; both return false, and no exception leaves this method.
bool DocumentWindow::command(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const Ledger::Refusal &refusal) {
        inform(refusal.text());
    } catch (...) {
        Errors::handle(std::current_exception());
    }
    return false;
}

// The tabs receive m_d after the descriptor has been moved into it. This holds only while m_d is
// declared before the tab members, because members are initialised in declaration order.
DocumentWindow::DocumentWindow(DocumentDescriptor descriptor, QWidget *parent)
    : FormDialog(parent), m_d(std::move(descriptor)),
      m_entry(std::make_unique<Frames::EntryTab>(*this, m_d)),
      m_pending(std::make_unique<Frames::PendingTab>(*this, m_d)),
      m_query(std::make_unique<Frames::QueryTab>(*this, m_d))
{
    setObjectName(m_d.formName);
    setWindowTitle(m_d.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(m_d.size);
    build();
}

// Defensive: the tabs go before the widgets do, so the page's last signals
// must not reach them.
DocumentWindow::~DocumentWindow()
{
    disconnect(m_page, nullptr, this, nullptr);
}

const Ledger::Kind &DocumentWindow::kind() const
{
    return Ledger::kind(m_d.kind);
}

// ---- Building ------------------------------------------------------------------

QAbstractButton *DocumentWindow::makeButton(const QString &objectName, const QString &caption,
                                            void (DocumentWindow::*slot)())
{
    auto *b = new QPushButton(caption);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    // The click runs through command(), so a slot that throws shows a message instead of escaping
    // the event loop. Registering the button in m_buttons lets runFrameCommand, commandEnabled and
    // button() find it by name.
    connect(b, &QPushButton::clicked, this, [this, slot] { command([&] { (this->*slot)(); }); });
    m_buttons.insert(objectName, b);
    return b;
}

QAbstractButton *DocumentWindow::addEntryButton(const QString &objectName,
                                               const QString &caption,
                                               std::function<void()> slot)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    // This is the same as makeButton but takes any callable, and it also places the button on the
    // entry tab's button row.
    connect(b, &QPushButton::clicked, this, [this, slot] { command(slot); });
    m_buttons.insert(objectName, b);
    m_entry->addButton(b);
    return b;
}

DataGrid *DocumentWindow::makeGrid(const GridSpec &spec)
{
    auto *g = new DataGrid;
    g->setObjectName(spec.name);
    g->setColumns(spec.columns);
    m_grids.insert(spec.name, g);
    return g;
}

QMenu *DocumentWindow::makePopup(const QString &objectName, const QList<PopupItem> &items,
                                 DataGrid *grid)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(objectName);
    for (const PopupItem &item : items) {
        QAction *a = menu->addAction(item.caption);
        a->setObjectName(item.objectName);
        const QString target = item.command;
        // The action keeps only the command's name. runCommand resolves that name when the action
        // is triggered, so commands of renamed members still reach the frame.
        connect(a, &QAction::triggered, this, [this, target] { runCommand(target); });
        m_actions.insert(item.objectName, a);
    }
    grid->setPopupMenu(menu);
    // Each item is enabled like the command it runs, as the menu opens.
    connect(grid, &DataGrid::popupRequested, this, [this, items, menu] {
        for (QAction *a : menu->actions()) {
            for (const PopupItem &item : items) {
                if (item.objectName == a->objectName())
                    a->setEnabled(commandEnabled(item.command));
            }
        }
    });
    return menu;
}

void DocumentWindow::build()
{
    m_page = new QTabWidget;
    m_page->setObjectName(u"cxPage"_s);
    // The order of these three tabs fixes the indexes EntryTab, PendingTab and QueryTab that the
    // rest of the class compares with currentIndex. tabCaptions needs at least three entries, and
    // tabs added later through addExtraTab get indexes above QueryTab.
    m_page->addTab(m_entry->build(), m_d.tabCaptions[0]);
    m_page->addTab(m_pending->build(), m_d.tabCaptions[1]);
    m_page->addTab(m_query->build(), m_d.tabCaptions[2]);
    // reviewOne is always a named command. partyModify becomes one only when the descriptor names
    // a modify form.
    m_commandsByName.insert(u"reviewOne"_s, &DocumentWindow::reviewOneClick);
    if (!m_d.partyModifyForm.isEmpty())
        m_commandsByName.insert(u"partyModify"_s, &DocumentWindow::partyModify);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_page);
    // The panels are built after the tabs because they take the tabs' party boxes and party
    // buttons.
    buildPartyPanels();
    connect(m_page, &QTabWidget::currentChanged, this,
            [this](int tab) { command([&] { cxPageChange(tab); }); });

    // The member's own objectNames: every part is looked up first, so that
    // two parts may swap names.
    QList<std::pair<QObject *, QString>> renaming;
    // Names with no matching child are skipped. Example: with renames A→B and B→A, both objects
    // are found first and renamed afterwards, so they swap names instead of both ending up named
    // A.
    for (const auto &[from, to] : std::as_const(m_d.renamed)) {
        if (QObject *o = findChild<QObject *>(from))
            renaming.append({o, to});
    }
    for (const auto &[o, to] : std::as_const(renaming))
        o->setObjectName(to);
}

// Maps a member's name back to the frame's name. A name that is some rename's target gives that
// rename's source, a frame name that was renamed away gives an empty string, and any other name
// comes back unchanged. Example: with A→B, frameName("B") is "A" and frameName("A") is empty.
QString DocumentWindow::frameName(const QString &objectName) const
{
    QString result = objectName;
    for (const auto &[from, to] : m_d.renamed) {
        if (to == objectName)
            return from;
        if (from == objectName)
            result.clear();
    }
    return result;
}

void DocumentWindow::buildPartyPanels()
{
    // The party panel of the entry tab.
    m_partyPanel = new LookupPanel(m_entry->partyBox(), this);
    m_partyPanel->setObjectName(m_d.partyPanel);
    m_partyPanel->setTitle(m_d.partyPanelTitle);
    m_partyPanel->setColumns(m_d.partyColumns);
    m_partyPanel->setFilterFields(m_d.partyFilterFields);
    m_partyPanel->setCodeField(m_d.partyCodeField);
    m_partyPanel->setNameField(m_d.partyNameField);
    m_partyPanel->setSearchBox(m_d.partyPanelSearch);
    m_partyPanel->setCodeTarget(m_entry->partyCodeTarget());
    LookupButtons buttons;
    if (!m_d.partyAddForm.isEmpty())
        buttons |= LookupButton::Add;
    if (!m_d.partyModifyForm.isEmpty())
        buttons |= LookupButton::Modify;
    m_partyPanel->setButtons(buttons);
    m_partyPanel->button(LookupButton::Add)->setText(m_d.partyAddCaption);
    // The panel's buttons get names of their own: the window has a btnOK.
    m_partyPanel->button(LookupButton::Add)->setObjectName(u"btnGhsAdd"_s);
    m_partyPanel->button(LookupButton::Modify)->setObjectName(u"btnGhsModi"_s);
    m_partyPanel->button(LookupButton::Ok)->setObjectName(u"btnGhsOK"_s);
    m_partyPanel->button(LookupButton::Exit)->setObjectName(u"btnGhsExit"_s);
    m_partyPanel->button(LookupButton::All)->setObjectName(u"btnGhsAll"_s);
    m_partyPanel->button(LookupButton::Current)->setObjectName(u"btnGhsCurrent"_s);
    connect(m_partyPanel, &LookupPanel::chosen, this,
            [this](const QString &code, const QString &name) { partyChosen(code, name); });
    connect(m_partyPanel, &LookupPanel::addRequested, this, [this] { command([&] { partyAdd(); }); });
    connect(m_partyPanel, &LookupPanel::modifyRequested, this,
            [this] { command([&] { partyModify(); }); });
    // The entry tab's own party button always opens the full, unfiltered list.
    connect(m_entry->partyButton(), &QToolButton::clicked, m_partyPanel, &LookupPanel::showAll);

    // The second panel, shared by the pending and query tabs.
    m_partyPanel2 = new LookupPanel(m_pending->partyBox(), this);
    m_partyPanel2->setObjectName(u"RzPanel_Ghs2"_s);
    m_partyPanel2->setTitle(m_d.partyPanelTitle);
    // The second panel shows at most the first five of the entry panel's columns.
    QList<LookupColumn> columns = m_d.partyColumns;
    if (columns.size() > 5)
        columns = columns.mid(0, 5);
    m_partyPanel2->setColumns(columns);
    // When the descriptor gives no filter fields for the second panel, it uses the entry panel's
    // filter fields.
    m_partyPanel2->setFilterFields(m_d.secondPartyFilterFields.isEmpty() ? m_d.partyFilterFields
                                                                         : m_d.secondPartyFilterFields);
    m_partyPanel2->setCodeField(m_d.partyCodeField);
    m_partyPanel2->setNameField(m_d.partyNameField);
    if (m_d.secondPanelAllButtons)
        m_partyPanel2->setButtons(LookupButton::All | LookupButton::Current);
    // These blank texts are the same two texts that partyFilter treats as "no filter".
    m_partyPanel2->setBlankTexts({m_d.allPartiesText, m_d.currentPartiesText});
    m_partyPanel2->button(LookupButton::All)->setText(m_d.allPartiesButton);
    m_partyPanel2->button(LookupButton::Current)->setText(m_d.currentPartiesButton);
    m_partyPanel2->button(LookupButton::All)->setObjectName(u"btnGhs2All"_s);
    m_partyPanel2->button(LookupButton::Current)->setObjectName(u"btnGhs2Current"_s);
    m_partyPanel2->button(LookupButton::Ok)->setObjectName(u"btnGhs2OK"_s);
    m_partyPanel2->button(LookupButton::Exit)->setObjectName(u"btnGhs2Exit"_s);
    m_partyPanel2->button(LookupButton::Add)->setObjectName(u"btnGhs2Add"_s);
    m_partyPanel2->button(LookupButton::Modify)->setObjectName(u"btnGhs2Modi"_s);
    m_partyPanel2->searchBox()->setObjectName(u"tkey2"_s);
    connect(m_partyPanel2, &LookupPanel::allRequested, this, [this] { command([&] { secondPanelAll(); }); });
    connect(m_partyPanel2, &LookupPanel::currentRequested, this,
            [this] { command([&] { secondPanelCurrent(); }); });
    // Choosing a party here does not set any entry code; it hides the panel and reruns the search
    // of whichever tab is current.
    connect(m_partyPanel2, &LookupPanel::chosen, this, [this] { command([&] { secondPanelChosen(); }); });
}

// ---- Frame ---------------------------------------------------------------------

void DocumentWindow::runCommand(const QString &memberName)
{
    runFrameCommand(frameName(memberName));
}

// The frame's own parts call their commands by the frame's names, whatever
// the member renamed them to.
void DocumentWindow::runFrameCommand(const QString &objectName)
{
    // Names are looked up in actions first, then buttons, then named slots, and a name found in
    // more than one map only reaches the first. A disabled or hidden target is ignored without any
    // message.
    if (QAction *a = m_actions.value(objectName)) {
        if (a->isEnabled())
            a->trigger();
        return;
    }
    if (QAbstractButton *b = m_buttons.value(objectName)) {
        if (b->isEnabled() && !b->isHidden())
            b->click();
        return;
    }
    if (auto slot = m_commandsByName.value(objectName); slot && commandEnabled(objectName))
        command([&] { (this->*slot)(); });
}

bool DocumentWindow::commandEnabled(const QString &memberName) const
{
    // A button answers by whether it is enabled and visible. reviewOne needs the kind's review
    // right and a selected pending header (id not 0). Any other named slot counts as enabled, and
    // unknown names as disabled.
    const QString objectName = frameName(memberName);
    if (const QAbstractButton *b = m_buttons.value(objectName))
        return b->isEnabled() && !b->isHidden();
    // The review of one document: the review right, and a document.
    if (objectName == u"reviewOne"_s)
        return granted(kind().reviewRight) && pendingHeaderId() != 0;
    return m_commandsByName.contains(objectName);
}

DataGrid *DocumentWindow::grid(const QString &objectName) const
{
    return m_grids.value(objectName);
}

QAbstractButton *DocumentWindow::button(const QString &objectName) const
{
    return m_buttons.value(frameName(objectName));
}

void DocumentWindow::formActivate()
{
    // Runs on every activation in a fixed order. The entry and the query range are reset, and the
    // entry tab is made current before the rights are applied. The panels are hidden before the
    // entry opens, and the list, column and price settings follow. formResize and entryOpened run
    // last, on the finished state.
    m_entry->reset();
    m_query->resetRange();
    // Clears the value handed over by another window, so a later activation does not reuse it.
    Session::handOver().passValue.clear();
    m_page->setCurrentIndex(EntryTab);
    m_query->resetView();

    // Rights of the pending and query commands.
    m_pending->applyRights();
    m_query->applyRights();

    m_partyPanel->hidePanel();
    m_partyPanel2->hidePanel();
    m_entry->open();
    reloadPartyList();
    m_query->fillDepartments();
    applyColumnSettings();
    applyPriceRight();
    formResize();
    entryOpened();
}

// This empty hook runs last in formActivate, after every reset and setting has been applied.
void DocumentWindow::entryOpened() {}

void DocumentWindow::addExtraCommands(QBoxLayout *row, int tab)
{
    // Only extra commands whose tab matches this row's tab index are added. Each one becomes a
    // named button, so keys and popups can run it by name.
    for (const ExtraCommand &c : std::as_const(m_d.extraCommands)) {
        if (c.tab != tab)
            continue;
        auto *b = new QPushButton(c.caption);
        b->setObjectName(c.objectName);
        b->setAutoDefault(false);
        b->setToolTip(c.hint);
        connect(b, &QPushButton::clicked, this, [this, c] { command([&] { runExtraCommand(c); }); });
        m_buttons.insert(c.objectName, b);
        row->addWidget(b);
    }
}

void DocumentWindow::runExtraCommand(const ExtraCommand &c)
{
    // A pending-tab command needs a selected header; with id 0 nothing opens. updateCheckShdjYfje
    // runs only when the form returns a result.
    if (c.tab == PendingTab) {
        const qint64 id = pendingHeaderId();
        if (id != 0 && openForm(c.form, id))
            updateCheckShdjYfje();
        return;
    }
    // An entry command that has a refusal text shows that text instead of opening its form while
    // the entry has no lines.
    if (!c.refusalWithoutLines.isEmpty() && !hasEntryLines()) {
        inform(c.refusalWithoutLines);
        return;
    }
    // A picker may have moved the entry to a fresh number.
    if (openForm(c.form))
        m_entry->followForm(c.form);
}

// By default every barcode line is accepted.
bool DocumentWindow::acceptBarcodeLine(const Documents::LineInput &)
{
    return true;
}

void DocumentWindow::departmentAdd()
{
    FormRegistry::showNotYet();
}

void DocumentWindow::fillDepartments(const QString &code)
{
    m_entry->fillDepartments(code);
}

DocumentWindow::QueryFilter DocumentWindow::queryFilter() const
{
    return m_query->filter();
}

Db::Rows DocumentWindow::entryLineRows(const QString &number)
{
    return Documents::entryLines(m_d.kind, number);
}

Db::Rows DocumentWindow::pendingLineRows(qint64 headerId)
{
    return Documents::pendingLines(m_d.kind, headerId);
}

Db::Rows DocumentWindow::documentLineRows(const QString &number)
{
    return Documents::documentLines(m_d.kind, number);
}

// These default hooks return empty rows; a window that fills the pending or query grids supplies
// its own rows.
Db::Rows DocumentWindow::pendingRows(const QString &)
{
    return {};
}

Db::Rows DocumentWindow::queryRows(const QueryView &, const QueryFilter &)
{
    return {};
}

Db::Rows DocumentWindow::summaryLowerRows(const QueryFilter &, const DataGrid &)
{
    return {};
}

int DocumentWindow::addExtraTab(QWidget *tab, const QString &caption)
{
    return m_page->addTab(tab, caption);
}

void DocumentWindow::extraTabShown(int) {}

void DocumentWindow::applyColumnSettings()
{
    const Session::State &s = Session::state();
    const bool colour = Session::isTrue(s.paramUseColour);
    const bool note = Session::isTrue(s.paramShowGoodsNote);
    // Only grids that contain a column are changed. The colour and goods-note columns follow the
    // session parameters.
    for (DataGrid *g : std::as_const(m_grids)) {
        if (g->hasColumn(u"color_name"_s))
            g->setColumnVisible(u"color_name"_s, colour);
        if (g->hasColumn(u"t_ph"_s))
            g->setColumnVisible(u"t_ph"_s, note);
    }
}

void DocumentWindow::applyPriceRight()
{
    const Session::State &s = Session::state();
    // costRight decides which right governs prices: the cost right or the sale-price right.
    const bool shown = Session::isTrue(m_d.costRight ? s.rightShowCost : s.rightShowSalePrice);
    // The list gathers every grid spec of the descriptor, plus each view's lower grid when it has
    // a name, so every price field of every grid gets the same allowed state.
    QList<const GridSpec *> specs{&m_d.entryGrid, &m_d.pendingGrid, &m_d.pendingLinesGrid};
    for (const QueryView &v : m_d.views) {
        specs << &v.grid;
        if (!v.lowerGrid.name.isEmpty())
            specs << &v.lowerGrid;
    }
    for (const GridSpec *spec : specs) {
        DataGrid *g = m_grids.value(spec->name);
        for (const QString &field : spec->priceFields)
            g->setColumnAllowed(field, shown);
    }
    m_entry->applyPriceRight(shown);
    // Both print buttons are enabled only while prices may be shown.
    m_buttons.value(u"btn_Prin"_s)->setEnabled(shown);
    m_buttons.value(u"btn_Prin3"_s)->setEnabled(shown);
}

bool DocumentWindow::canClose()
{
    m_partyPanel->hidePanel();
    m_partyPanel2->hidePanel();
    if (!hasEntryLines())
        return true;
    // Yes saves and closes, No discards the entry lines and closes, and Cancel keeps the window
    // open. With no entry lines, the window closes without asking.
    switch (Dialogs::messages().questionWithCancel(DocumentTexts::unsaved)) {
    case Dialogs::Answer::Yes:
        // The window closes whatever the save did.
        command([&] { btnOKClick(); });
        return true;
    case Dialogs::Answer::No:
        command([&] { m_entry->discard(); });
        // reloadEntry runs even when discard threw, because command() has already caught the
        // exception.
        m_entry->reloadEntry();
        return true;
    case Dialogs::Answer::Cancel:
        break;
    }
    // The whole-document return asked to close; the window stays, so does
    // the receipt: no return is to start from it.
    if (!m_d.wholeReturnCaption.isEmpty())
        Session::handOver().returnDocNumber.clear();
    return false;
}

void DocumentWindow::formClose()
{
    m_partyPanel->hidePanel();
    m_partyPanel2->hidePanel();
}

bool DocumentWindow::formKeyDown(QKeyEvent *event)
{
    const int key = event->key();
    // An open panel takes its keys first; the other function keys do
    // nothing while it is open (F8 names a command of the panel's caption
    // that no key runs).
    const bool panelF5 = key == Qt::Key_F5 && m_d.partyPanelConfirmKey;
    // F5 counts as a panel key only when partyPanelConfirmKey is set; otherwise it falls through
    // to the key bindings.
    if (m_partyPanel->isVisible()) {
        if (panelF5 || key == Qt::Key_Escape || key == Qt::Key_F9) {
            m_partyPanel->handleKey(key);
            return true;
        }
        if (key == Qt::Key_F8)
            return true;
        // With partyPanelF2Filters set, F2 moves the focus to the search box and filters the list
        // by its trimmed text. The key is consumed either way.
        if (key == Qt::Key_F2 && m_d.partyPanelF2Filters) {
            if (QLineEdit *search = m_partyPanel->searchBox()) {
                search->setFocus();
                m_partyPanel->filter(search->text().trimmed());
            }
            return true;
        }
    }
    // The second panel takes only Escape, and F5 when it is enabled; all other keys go on to the
    // bindings.
    if (m_partyPanel2->isVisible() && (panelF5 || key == Qt::Key_Escape)) {
        m_partyPanel2->handleKey(key);
        return true;
    }
    // The first binding wins when it matches the key and either any tab (tab < 0) or the current
    // tab. Its command goes through runCommand, so member names are translated to frame names.
    for (const KeyBinding &binding : m_d.keys) {
        if (binding.key == key && (binding.tab < 0 || binding.tab == m_page->currentIndex())) {
            runCommand(binding.command);
            return true;
        }
    }
    return false;
}

void DocumentWindow::resizeEvent(QResizeEvent *event)
{
    // A new size of the window places the barcode panel again, where the
    // user dragged it or not.
    if (event->oldSize().isValid() && event->oldSize() != event->size())
        m_entry->forgetBarcodeDrag();
    FormDialog::resizeEvent(event);
    formResize();
}

void DocumentWindow::formResize()
{
    const int h = height();
    // Lower panels are 245 px high while the window is at most 650 px high; above that they get
    // half of what is left after 260. Example: height 900 gives (900−260)/2 = 320, and the grid
    // inside gets 320−36 = 284.
    const int lower = h <= 650 ? 245 : (h - 260) / 2;
    QList<QWidget *> panels{m_pending->lowerPanel()};
    panels << m_query->lowerPanels();
    for (QWidget *p : panels) {
        p->setFixedHeight(lower);
        // In each panel, only the first DataGrid found is resized.
        if (auto *g = p->findChild<DataGrid *>())
            g->setFixedHeight(lower - 36);
    }
    // The barcode panel is placed only after the lower panels have their new heights.
    m_entry->placeBarcodePanel();
}

// ---- Hooks -----------------------------------------------------------------------

std::pair<QString, QString> DocumentWindow::defaultParty()
{
    return {};
}

QString DocumentWindow::partyCheck()
{
    // A party is required only when the descriptor has a refusal text for a missing party, and
    // that text is returned as the refusal.
    if (!m_d.partyRequired.isEmpty() && m_entry->partyEmpty())
        return m_d.partyRequired;
    return {};
}

QString DocumentWindow::partyQuestion()
{
    return {};
}

Db::Rows DocumentWindow::partyRows()
{
    return DocumentReads::partners(m_d.kind);
}

Documents::Saved DocumentWindow::saveEntry(const QString &number,
                                           const Documents::HeaderInput &header, bool reviewFollows)
{
    return Documents::saveDocument(m_d.kind, number, header, reviewFollows);
}

std::optional<Documents::LineInput> DocumentWindow::barcodeLine(const QString &)
{
    return std::nullopt;
}

QMap<QString, QString> DocumentWindow::entryPrintVariables()
{
    return m_entry->printVariables();
}

QString DocumentWindow::lineEditorFor(const DataGrid &)
{
    return m_d.lineEditorForm;
}

// ---- Forms opened by key ---------------------------------------------------------

std::optional<int> DocumentWindow::openForm(const QString &key, qint64 headerId, qint64 lineId,
                                            const Db::Rows &record, const QVariantMap &properties)
{
    // An empty key calls showNotYet and returns nullopt without opening anything.
    if (key.isEmpty()) {
        FormRegistry::showNotYet();
        return std::nullopt;
    }
    return FormRegistry::instance().openIfBuilt(key, [&](FormDialog &form) {
        form.setProperty("documentKind", m_d.kind);
        form.setProperty("documentNumber", entryNumber());
        form.setProperty("documentDate", entryDate());
        form.setProperty("headerId", headerId);
        form.setProperty("lineId", lineId);
        // The record id is the first row's id, or 0 for an empty record.
        form.setProperty("recordId", record.isEmpty() ? 0 : record[0].integer(u"id"_s));
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            form.setProperty(it.key().toUtf8().constData(), it.value());
        if (auto *editor = qobject_cast<RecordEditor *>(&form)) {
            // An empty record opens the editor in Add mode; otherwise it opens in Modify mode with
            // that record.
            editor->setMode(record.isEmpty() ? RecordEditor::Mode::Add : RecordEditor::Mode::Modify);
            editor->setRecord(record);
        }
        if (auto *goodsEditor = dynamic_cast<GoodsEditorOpening *>(&form))
            goodsEditor->setOpening(kind().printWord, 0);
        if (auto *picker = qobject_cast<GoodsPicker *>(&form)) {
            GoodsPicker::Params p;
            // A non-zero headerId aims the picker at the pending document, with the pending date
            // and partner. Zero aims it at the entry, with the entry date and party code.
            p.target = headerId != 0 ? GoodsPicker::Target::Pending : GoodsPicker::Target::Entry;
            p.number = entryNumber();
            p.date = headerId != 0 ? pendingDate() : entryDate();
            p.headerId = headerId;
            p.supplier = headerId != 0 ? pendingPartner() : partyCode();
            p.followDate = m_d.renumberForDate;
            if (m_d.dialogsTakeKind)
                p.kind = m_d.kind;
            picker->setParams(p);
        }
        if (auto *lineEditor = qobject_cast<LineEditor *>(&form)) {
            LineEditor::Params p;
            // This follows the same headerId rule as the picker. rowId is the line being edited.
            p.mode = headerId != 0 ? LineEditor::Mode::PendingLine : LineEditor::Mode::EntryLine;
            p.rowId = lineId;
            p.number = entryNumber();
            p.date = headerId != 0 ? pendingDate() : entryDate();
            p.headerId = headerId;
            p.supplier = headerId != 0 ? pendingPartner() : partyCode();
            if (m_d.dialogsTakeKind)
                p.kind = m_d.kind;
            lineEditor->setParams(p);
        }
    });
}

// ---- Printing and review, shared by the tabs --------------------------------------

bool DocumentWindow::setPrinPara(const QString &number, PrintSource source, Report::Mode mode)
{
    const Session::State &s = Session::state();
    // The same right that applyPriceRight uses chooses between the priced template and the
    // price-free one.
    const bool prices = Session::isTrue(m_d.costRight ? s.rightShowCost : s.rightShowSalePrice);
    const QString report = prices ? m_d.documentTemplate : m_d.documentTemplateWithoutPrice;
    // An empty printKind falls back to the window's kind. For the entry, an empty printLineKind
    // then falls back to printKind.
    const QString printKind = m_d.printKind.isEmpty() ? m_d.kind : m_d.printKind;
    if (source == PrintSource::Entry) {
        const QString lineKind = m_d.printLineKind.isEmpty() ? printKind : m_d.printLineKind;
        return DocumentPreview::showEntry(report, number, lineKind, entryPrintVariables(), mode, this);
    }
    // With storedPreviewByPrefix set, the number's prefix picks the template, line kind and word.
    // An unknown prefix falls through to the descriptor's template.
    if (m_d.storedPreviewByPrefix) {
        if (const auto view = DocumentPreview::documentView(number))
            return DocumentPreview::showStored(view->templateName, number, view->lineKind, view->word,
                                               mode, this);
    }
    return DocumentPreview::showStored(report, number, printKind, kind().printWord, mode, this);
}

Ledger::Outcome DocumentWindow::checkDj(qint64 headerId)
{
    const Ledger::Check check = Ledger::checkReview(m_d.kind, headerId);
    Ledger::Outcome outcome;
    // A refused check is shown and marked Refused, and no questions are asked.
    if (check.refused()) {
        inform(check.refusal);
        outcome.status = Ledger::Outcome::Status::Refused;
        outcome.refusal = check.refusal;
        return outcome;
    }
    const std::optional<Ledger::Answers> answers = ask(check);
    // A No to any question returns a default outcome, and Ledger::review is not called.
    if (!answers)
        return outcome;
    Ledger::ReviewInput input;
    input.answers = *answers;
    outcome = Ledger::review(m_d.kind, headerId, input);
    // A refusal from the review itself is also shown to the user.
    if (outcome.refused())
        inform(outcome.refusal);
    return outcome;
}

// ---- The party panels -------------------------------------------------------------

void DocumentWindow::partyChosen(const QString &code, const QString &)
{
    // The panel wrote the name into the box and the code into the entry's party code.
    m_entry->setPartyCode(code);
    m_entry->focusEntry();
}

void DocumentWindow::reloadPartyList()
{
    // Both panels get the same query result, so they always list the same partners.
    const Db::Rows partners = partyRows();
    m_partyPanel->setRows(partners);
    m_partyPanel2->setRows(partners);
}

void DocumentWindow::partyAdd()
{
    QVariantMap properties;
    if (!m_d.partyAddOrigin.isEmpty())
        properties.insert(u"origin"_s, m_d.partyAddOrigin);
    // The list is reloaded only when the add form returns a result.
    if (openForm(m_d.partyAddForm, 0, 0, {}, properties))
        reloadPartyList();
}

void DocumentWindow::partyModify()
{
    // Nothing happens without a current row. The chosen row is copied into a one-row record with
    // the panel's columns, which the modify form receives.
    const int row = m_partyPanel->currentRow();
    if (row < 0)
        return;
    const Db::Rows &rows = m_partyPanel->lookupModel()->rows();
    const Db::Rows record(rows.columns(), {rows.data().at(row)});
    if (openForm(m_d.partyModifyForm, 0, 0, record))
        reloadPartyList();
}

void DocumentWindow::secondPanelAll()
{
    // Writing the every-party text into the box makes partyFilter return an empty filter for the
    // search that follows. The same holds for the current-parties text below.
    m_partyPanel2->box()->setText(m_d.allPartiesText);
    secondPanelChosen();
}

void DocumentWindow::secondPanelCurrent()
{
    m_partyPanel2->box()->setText(m_d.currentPartiesText);
    secondPanelChosen();
}

void DocumentWindow::secondPanelChosen()
{
    m_partyPanel2->hidePanel();
    // Only the pending and query tabs run a search; on any other tab, the panel just closes.
    if (m_page->currentIndex() == PendingTab)
        btnSearch2Click();
    else if (m_page->currentIndex() == QueryTab)
        btnSearch1Click();
}

// ---- Tabs ----------------------------------------------------------------------------

void DocumentWindow::cxPageChange(int tab)
{
    m_partyPanel->hidePanel();
    m_partyPanel2->hidePanel();
    // Both panels are hidden on every tab change. Tabs past QueryTab go to extraTabShown, and the
    // entry tab needs nothing.
    if (tab == PendingTab) {
        m_pending->entered();
    } else if (tab == QueryTab) {
        m_query->entered();
    } else if (tab > QueryTab) {
        extraTabShown(tab);
    }
}

void DocumentWindow::btnCancelClick()
{
    // Cancel and Exit both close the window the same way, through close().
    close();
}

void DocumentWindow::btn_ExitClick()
{
    close();
}
