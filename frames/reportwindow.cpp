/*
 * Builds the common frame of a report window. A subclass calls the add* methods to put controls on
 * the query bar, the tool bar and the view radio row, and to add one DataGrid per view to a
 * stacked widget. formActivate resets the choices, reads the party rows and the class tree, then
 * calls openWindow and runQuery. The query button, a date preset, a chosen party or class, a view
 * switch and F2 all go through runQuery. runQuery wraps the subclass's query() in a wait cursor
 * and then refreshes the command states. The chosen party and class codes live in the window, and
 * the subclass reads them back through partyFilter and classCode.
 */
#include "reportwindow.h"

#include "classtree.h"
#include "clock.h"
#include "datepreset.h"
#include "edits.h"
#include "errors.h"
#include "goodsclasstree.h"
#include "griddisplay.h"
#include "listprint.h"
#include "lookuppanel.h"
#include "reportseam.h"
#include "services/session.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Captions are right-aligned so they sit against the control that follows them on the bar.
QLabel *label(const QString &text)
{
    auto *l = new QLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// True only when every requested bit is present in the login's rights. For example, a mask of
// 0b101 passes against 0b111 but fails against 0b100. A zero mask always passes.
bool granted(int rights)
{
    return (GridDisplay::ofLogin().rights & rights) == rights;
}

} // namespace

ReportWindow::ReportWindow(QWidget *parent) : FormDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_bar = new QHBoxLayout;
    m_tools = new QHBoxLayout;
    m_radios = new QHBoxLayout;
    m_stack = new QStackedWidget;
    layout->addLayout(m_bar);
    layout->addLayout(m_tools);
    layout->addLayout(m_radios);
    // Stretch factor 1 gives the grids all the spare height below the three bars.
    layout->addWidget(m_stack, 1);
    // Both rows end in a stretch. Later widgets are inserted at count() - 1, so they stay left of
    // the stretch in the order they were added.
    m_tools->addStretch(1);
    m_radios->addStretch(1);
    // The group makes the view radios exclusive, and each radio is registered under its view
    // index.
    m_viewGroup = new QButtonGroup(this);
    resize(1024, 640);
}

// ---- Assembly -------------------------------------------------------------------

void ReportWindow::addDates(const QString &caption, const ReportDateNames &names)
{
    m_from = new DateEdit;
    m_from->setObjectName(names.from);
    m_to = new DateEdit;
    m_to->setObjectName(names.to);
    m_presets = new DatePresetButton;
    m_presets->setObjectName(names.menu);
    // The preset button is handed both edits so that a preset can set the range; choosing a preset
    // runs the query at once.
    m_presets->setDateEdits(m_from, m_to);
    connect(m_presets, &DatePresetButton::presetChosen, this, [this] { runQuery(); });
    m_bar->addWidget(label(caption));
    m_bar->addWidget(m_from);
    m_bar->addWidget(new QLabel(u"至"_s));
    m_bar->addWidget(m_to);
    m_bar->addWidget(m_presets);
}

void ReportWindow::addPartyBox(const ReportPartyBox &box)
{
    // The spec is kept because runQuery, partyFilter, formActivate and formKeyDown read its flags
    // later.
    m_partySpec = box;
    // The box drops nothing: a name is looked for as it stands.
    auto *edit = new FilteredLineEdit;
    edit->setFilterEnabled(false);
    edit->setObjectName(box.boxName);
    m_partyBox = edit;
    auto *chooser = new QToolButton;
    chooser->setObjectName(box.chooserName);
    chooser->setText(u"…"_s);
    chooser->setFocusPolicy(Qt::NoFocus);
    m_bar->addWidget(label(box.label));
    m_bar->addWidget(m_partyBox);
    m_bar->addWidget(chooser);

    // Any side other than Suppliers gets the customer captions.
    const bool suppliers = box.side == Reports::PartySide::Suppliers;
    m_partyPanel = new LookupPanel(m_partyBox, this);
    // Each optional object name is applied only when given; an empty name leaves that object's
    // name as the panel set it.
    if (!box.panelName.isEmpty())
        m_partyPanel->setObjectName(box.panelName);
    if (!box.gridName.isEmpty())
        m_partyPanel->grid()->setObjectName(box.gridName);
    if (!box.okName.isEmpty())
        m_partyPanel->button(LookupButton::Ok)->setObjectName(box.okName);
    if (!box.exitName.isEmpty())
        m_partyPanel->button(LookupButton::Exit)->setObjectName(box.exitName);
    m_partyPanel->setTitle(suppliers ? u"供货商"_s : u"客户"_s);
    m_partyPanel->setColumns({{u"code"_s, u"编号"_s, 80},
                              {u"name"_s, suppliers ? u"供货商名称"_s : u"客户名称"_s, 180},
                              {u"contact"_s, u"联系人"_s, 80},
                              {u"tele"_s, u"联系电话"_s, 100},
                              {u"address"_s, u"联系地址"_s, 180}});
    m_partyPanel->setCodeField(u"code"_s);
    m_partyPanel->setNameField(u"name"_s);
    m_partyPanel->setDepartmentField(u"department"_s);
    m_partyPanel->setFilterFields(box.filterFields);
    // The panel is given the address of m_partyCode as its code target. runQuery and formActivate
    // clear that same string.
    m_partyPanel->setCodeTarget(&m_partyCode);
    m_partyPanel->hide();
    // The chooser opens the full list, and a choice in the panel runs the query immediately.
    connect(chooser, &QToolButton::clicked, m_partyPanel, &LookupPanel::showAll);
    connect(m_partyPanel, &LookupPanel::chosen, this, [this] { runQuery(); });
}

void ReportWindow::addKeywordBox(const QString &caption, const QString &objectName)
{
    m_key = new FilteredLineEdit;
    m_key->setObjectName(objectName);
    m_bar->addWidget(label(caption));
    m_bar->addWidget(m_key);
}

void ReportWindow::addBarWidget(const QString &caption, QWidget *widget)
{
    m_bar->addWidget(label(caption));
    m_bar->addWidget(widget);
}

void ReportWindow::addClassBox(const QString &caption, bool singleClickChooses, bool plainTree)
{
    m_classBox = new QLineEdit;
    m_classBox->setObjectName(u"tsplb"_s);
    m_classBox->setReadOnly(true);
    // The box is read-only. Its mouse releases are caught in eventFilter, which opens the class
    // panel.
    m_classBox->installEventFilter(this);
    m_bar->addWidget(label(caption));
    m_bar->addWidget(m_classBox);

    // The panel is a child frame of the window, so placeClassPanel moves it in window coordinates
    // and resizeEvent keeps it under the box.
    m_classPanel = new QFrame(this);
    m_classPanel->setObjectName(u"RzPanel_GClass"_s);
    m_classPanel->setFrameShape(QFrame::Box);
    m_classPanel->setAutoFillBackground(true);
    m_classTree = new ClassTree(GoodsClassTree::fields(),
                                plainTree ? ClassTreeOptions(ClassTreeOption::Plain)
                                          : ClassTreeOptions(),
                                m_classPanel);
    m_classTree->setObjectName(u"cxTreeList1"_s);
    auto *ok = new QPushButton(u"确定"_s);
    ok->setObjectName(u"btnGClassOK"_s);
    auto *exit = new QPushButton(u"退出"_s);
    exit->setObjectName(u"btnGClassExit"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *panelLayout = new QVBoxLayout(m_classPanel);
    panelLayout->addWidget(m_classTree, 1);
    panelLayout->addLayout(buttons);
    m_classPanel->resize(260, 320);
    m_classPanel->hide();
    // The OK button, the tree's classActivated signal and, if requested, a single click all end in
    // chooseClass. chooseClass stores the code and queries again.
    connect(ok, &QPushButton::clicked, this, [this] { chooseClass(); });
    connect(exit, &QPushButton::clicked, m_classPanel, &QWidget::hide);
    connect(m_classTree, &ClassTree::classActivated, this, [this] { chooseClass(); });
    if (singleClickChooses)
        connect(m_classTree, &QAbstractItemView::clicked, this, [this] { chooseClass(); });
}

void ReportWindow::addQueryButton(const QString &objectName, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, [this] { runQuery(); });
    m_bar->addWidget(button);
    // The stretch after the button pushes any later bar widgets to the right end.
    m_bar->addStretch(1);
}

int ReportWindow::addView(const ReportView &spec)
{
    View view;
    view.spec = spec;
    auto *panel = new QWidget;
    panel->setObjectName(spec.panelName);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    view.grid = new DataGrid;
    view.grid->setObjectName(spec.gridName);
    view.grid->setColumns(spec.columns);
    if (!spec.bands.isEmpty())
        view.grid->setBands(spec.bands);
    panelLayout->addWidget(view.grid);
    m_stack->addWidget(panel);
    // Taken before the append at the end, so the index is both the view's position in m_views and
    // its stack page.
    const int index = int(m_views.size());
    // Without a radio name the view gets no button, and setCurrentView does nothing for it.
    if (!spec.radioName.isEmpty()) {
        view.radio = new QRadioButton(spec.caption);
        view.radio->setObjectName(spec.radioName);
        m_viewGroup->addButton(view.radio, index);
        m_radios->insertWidget(m_radios->count() - 1, view.radio);
        connect(view.radio, &QRadioButton::toggled, this, [this, index](bool on) {
            // Unchecking a radio is ignored, and so is rechecking the view already shown. For
            // example, setCurrentView(0) at opening while view 0 is current changes nothing and
            // runs no query.
            if (on && m_currentView != index) {
                m_currentView = index;
                m_stack->setCurrentIndex(index);
                runQuery();
            }
        });
    }
    // Only the current view's grid forwards a double click. Errors::guard keeps an exception from
    // rowActivated from leaving the slot.
    connect(view.grid, &DataGrid::rowDoubleClicked, this, [this, index] {
        if (index == m_currentView)
            Errors::guard([&] { rowActivated(); });
    });
    m_views << view;
    return index;
}

QPushButton *ReportWindow::addAction(const ReportAction &spec, std::function<void()> run)
{
    auto *button = new QPushButton(spec.caption);
    button->setObjectName(spec.objectName);
    // The spec is copied into the lambda, so needsRows is checked at click time. An enabled button
    // does nothing while the shown grid is empty.
    connect(button, &QPushButton::clicked, this, [this, spec, run = std::move(run)] {
        if (spec.needsRows && shownGrid()->rowCount() == 0)
            return;
        Errors::guard(run);
    });
    m_tools->insertWidget(m_tools->count() - 1, button);
    // The button is recorded so updateActions can enable or disable it.
    m_actions << Action{spec, button};
    return button;
}

QString ReportWindow::partyText() const
{
    // The text is trimmed; the method returns an empty string when there is no party box.
    return m_partyBox ? m_partyBox->text().trimmed() : QString();
}

void ReportWindow::addToolWidget(QWidget *widget)
{
    m_tools->insertWidget(m_tools->count() - 1, widget);
}

void ReportWindow::addViewBarWidget(QWidget *widget)
{
    m_radios->insertWidget(m_radios->count() - 1, widget);
}

QToolButton *ReportWindow::addMenuAction(const ReportAction &spec, QMenu *menu)
{
    auto *button = new QToolButton;
    button->setObjectName(spec.objectName);
    button->setText(spec.caption);
    // InstantPopup opens the menu on any press, so the button has no command of its own. Its
    // enabled state follows only the rights and allowed checks in updateActions.
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    m_tools->insertWidget(m_tools->count() - 1, button);
    m_actions << Action{spec, button};
    return button;
}

void ReportWindow::addNumberPopup(const QString &numberField)
{
    m_numberField = numberField;
    auto *menu = new QMenu(this);
    menu->setObjectName(u"PopupMenu1"_s);
    QAction *copy = menu->addAction(u"复制单据号(&Z)"_s);
    copy->setObjectName(u"btnCopy"_s);
    connect(copy, &QAction::triggered, this, [this] { copyNumber(); });
    // Only views that already exist are wired, so this must be called after the addView calls.
    for (const View &view : m_views) {
        connect(view.grid, &DataGrid::popupRequested, this, [this, menu](const QPoint &at) {
            // Whichever grid asks, the menu appears only while the first view has rows. This
            // matches copyNumber, which always copies from grid(0).
            if (grid(0)->rowCount() > 0)
                menu->popup(at);
        });
    }
}

// ---- Choices --------------------------------------------------------------------

QString ReportWindow::fromText() const
{
    // Returns an empty string when addDates was never called.
    return m_from ? m_from->dateText() : QString();
}

QString ReportWindow::toText() const
{
    return m_to ? m_to->dateText() : QString();
}

QString ReportWindow::partyFilter() const
{
    if (!m_partyBox)
        return {};
    // With emptyBoxClears off, a blank box hides the kept code from the filter; partyCode() still
    // returns it. With the flag on, runQuery has already cleared the code for a blank box.
    if (!m_partySpec.emptyBoxClears && m_partyBox->text().trimmed().isEmpty())
        return {};
    return m_partyCode;
}

QString ReportWindow::keyword() const
{
    return m_key ? m_key->text().trimmed() : QString();
}

QLineEdit *ReportWindow::keywordBox() const
{
    return m_key;
}

DataGrid *ReportWindow::grid(int view) const
{
    // QList::at requires a valid index, so a window with no views has no valid grid(0).
    return m_views.at(view).grid;
}

void ReportWindow::setCurrentView(int view)
{
    // The switch is made by checking the radio, so the toggled handler updates m_currentView and
    // the stack page and runs the query.
    if (m_views.at(view).radio)
        m_views.at(view).radio->setChecked(true);
}

// ---- Commands -------------------------------------------------------------------

void ReportWindow::runQuery()
{
    if (m_partyPanel) {
        m_partyPanel->hidePanel();
        // With emptyBoxClears, emptying the box drops the chosen code here, before query() reads
        // it.
        if (m_partySpec.emptyBoxClears && m_partyBox->text().trimmed().isEmpty())
            m_partyCode.clear();
    }
    // One statement: the wait cursor while it runs.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The exception is held until the cursor is restored, so a failing query never leaves the wait
    // cursor on. Errors::handle reports it afterwards.
    std::exception_ptr failure;
    try {
        query();
    } catch (...) {
        failure = std::current_exception();
    }
    QGuiApplication::restoreOverrideCursor();
    if (failure)
        Errors::handle(failure);
    // The command states are recomputed after every query, whether it failed or not.
    updateActions();
}

void ReportWindow::printView(const QMap<QString, QString> &extraVariables)
{
    const View &view = m_views.at(m_currentView);
    // A view without a template does not print.
    if (view.spec.templateName.isEmpty())
        return;
    const Session::State &s = Session::state();
    Report::Inputs inputs;
    inputs.variables = printVariables();
    // Inserting a map overwrites keys that are already present. Extra variables therefore override
    // printVariables(), and date1 and date2, set last, override both.
    inputs.variables.insert(extraVariables);
    inputs.variables.insert(u"date1"_s, fromText());
    inputs.variables.insert(u"date2"_s, toText());
    // The dataset comes either from every row of the query or only from the rows the grid
    // currently shows.
    inputs.datasets << (view.spec.printsAllRows
                            ? ListPrint::allRowsDataset(*view.grid, view.spec.dataset)
                            : ListPrint::gridDataset(*view.grid, view.spec.dataset));
    inputs.moneyDecimals = s.paramMoneyDecimals;
    inputs.qtyDecimals = s.paramQtyDecimals;
    // The inputs are built before the call, and the lambda only hands them back.
    ReportSeam::show(view.spec.templateName, [&] { return inputs; }, this);
}

void ReportWindow::exportView()
{
    // Exporting is skipped while the shown grid is empty.
    if (shownGrid()->rowCount() > 0)
        shownGrid()->exportWithDialog();
}

void ReportWindow::copyNumber()
{
    DataGrid *first = grid(0);
    // A negative current row means no row is selected.
    if (first->rowCount() == 0 || first->currentRow() < 0)
        return;
    // The field name comes from addNumberPopup and defaults to gl_djh.
    QGuiApplication::clipboard()->setText(first->currentText(m_numberField));
}

void ReportWindow::updateActions()
{
    // A command is enabled only when the login holds all of its rights and its allowed condition,
    // if set, returns true.
    for (const Action &action : m_actions)
        action.widget->setEnabled(granted(action.spec.rights)
                                  && (!action.spec.allowed || action.spec.allowed()));
}

// ---- Opening and keys ------------------------------------------------------------

void ReportWindow::formActivate()
{
    const QDate today = Clock::today();
    // addDates creates m_to together with m_from, so one check covers both. The range runs from
    // day 1 of the current month to today.
    if (m_from) {
        m_from->setValue(QDate(today.year(), today.month(), 1));
        m_to->setValue(today);
    }
    if (m_partyPanel) {
        m_partyBox->clear();
        m_partyPanel->hidePanel();
        m_partyCode.clear();
        // A failure to read the party rows is reported by Errors::guard, and opening continues.
        Errors::guard([&] {
            m_partyPanel->setRows(Reports::partyRows(m_partySpec.side, m_partySpec.withDepartments,
                                                     m_partySpec.order));
        });
    }
    if (m_classTree) {
        Errors::guard([&] { GoodsClassTree::load(*m_classTree); });
        // The class choice goes back to empty, meaning all classes, while the tree's selection
        // moves to its first row.
        m_classTree->selectFirst();
        m_classCode.clear();
        m_classBox->clear();
        m_classPanel->hide();
    }
    const Grid::Display display = GridDisplay::ofLogin();
    for (const View &view : m_views)
        view.grid->setDisplay(display);
    // Each opening returns to the first view. When that view is already current, the radio handler
    // runs no query.
    if (m_views.size() > 1)
        setCurrentView(0);
    // The subclass's openWindow runs after the choices and grids are reset and before the first
    // query.
    openWindow();
    runQuery();
}

bool ReportWindow::formKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // With escHidesPanel, the first Esc closes an open party panel and a second Esc closes the
        // window.
        if (m_partySpec.escHidesPanel && m_partyPanel && m_partyPanel->isVisible()) {
            m_partyPanel->hidePanel();
            return true;
        }
        reject();
        return true;
    case Qt::Key_F2:
        // Where F5 chooses from the open panel, F2 waits for the choice.
        if (!(m_partySpec.f5Chooses && m_partyPanel && m_partyPanel->isVisible()))
            runQuery();
        return true;
    case Qt::Key_F5:
        if (m_partySpec.f5Chooses && m_partyPanel && m_partyPanel->isVisible())
            m_partyPanel->choose();
        // F5 counts as handled whenever the window has a party panel, even if the panel is closed.
        // Without a panel the key is reported as unhandled.
        return m_partyPanel != nullptr;
    default:
        return false;
    }
}

bool ReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on the class box opens the panel below the box and focuses the tree. The
    // event still goes on to FormDialog.
    if (watched == m_classBox && event->type() == QEvent::MouseButtonRelease) {
        placeClassPanel();
        m_classPanel->show();
        m_classPanel->raise();
        m_classTree->setFocus();
    }
    return FormDialog::eventFilter(watched, event);
}

void ReportWindow::resizeEvent(QResizeEvent *event)
{
    // The base class runs first, so width() already reflects the new size when the panel is
    // placed.
    FormDialog::resizeEvent(event);
    if (m_classPanel && m_classPanel->isVisible())
        placeClassPanel();
}

void ReportWindow::placeClassPanel()
{
    // The bottom-left corner of the box, in window coordinates.
    const QPoint below = m_classBox->mapTo(this, QPoint(0, m_classBox->height()));
    // The panel is kept inside the window. With a window width of 1024, a panel width of 260 and a
    // box at x 900, the panel moves to 764. When the window is narrower than the panel, the result
    // clamps to 0.
    m_classPanel->move(qMax(0, qMin(below.x(), width() - m_classPanel->width())), below.y());
}

void ReportWindow::chooseClass()
{
    // The box shows the class name, while m_classCode carries the class code to query().
    m_classCode = m_classTree->currentCode();
    m_classBox->setText(m_classTree->currentName());
    m_classPanel->hide();
    runQuery();
}
