#include "documentwindow.h"

#include "clock.h"
#include "combos.h"
#include "datagrid.h"
#include "datechangedialog.h"
#include "datepreset.h"
#include "db/numbers.h"
#include "db/tx.h"
#include "dialogs.h"
#include "documentpreview.h"
#include "edits.h"
#include "errors.h"
#include "fixedtemplateimport.h"
#include "formregistry.h"
#include "goodseditoropening.h"
#include "goodspicker.h"
#include "ledger/documentreads.h"
#include "ledger/kinds.h"
#include "lineeditor.h"
#include "listprint.h"
#include "lookuppanel.h"
#include "recordeditor.h"
#include "reviewdialog.h"
#include "services/goods.h"
#include "services/numbering.h"
#include "services/session.h"
#include "services/text.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace Frames;

namespace {

const QString numberColumn = u"gl_djh"_s;

QLabel *label(const QString &text)
{
    return new QLabel(text);
}

// A command without a right of its own (position 0) is open to everyone.
bool granted(const Ledger::Right &right)
{
    return right.position <= 0 || Session::hasRight(right.column, right.position);
}

void inform(const QString &text)
{
    Dialogs::messages().information(text);
}

bool confirmed(const QString &text)
{
    return Dialogs::messages().question(text) == Dialogs::Answer::Yes;
}

// Asks the questions of a check in order; the answers, or nullopt after a No.
std::optional<Ledger::Answers> ask(const Ledger::Check &check)
{
    Ledger::Answers answers;
    for (const Ledger::Question &q : check.questions) {
        if (!confirmed(q.text))
            return std::nullopt;
        answers.accepted << q.kind;
    }
    return answers;
}

// The review-on-save setting is on unless it reads "0" or "False" (an empty
// text counts as on).
bool reviewOnSave()
{
    const QString &text = Session::state().paramReviewOnSave;
    return text != u"0"_s && text != u"False"_s;
}

// The party box's text as the lists take it: trimmed; the "every party"
// texts are no filter.
QString partyFilter(const QString &text, const DocumentDescriptor &d)
{
    const QString party = text.trimmed();
    if (party == d.allPartiesText || party == d.currentPartiesText)
        return {};
    return party;
}

QString firstOfMonth(const QDate &day)
{
    return Clock::dateText(QDate(day.year(), day.month(), 1));
}

// The barcode panel's handles: a few bars of a barcode, and a cross of four
// arrows that says the panel moves.
QPixmap barcodePicture()
{
    QPixmap picture(24, 18);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    int x = 1;
    for (int width : {2, 1, 1, 3, 1, 2, 1, 1, 2, 1, 3, 1}) {
        p.fillRect(x, 1, width, 16, Qt::black);
        x += width + 1;
        if (x > 22)
            break;
    }
    return picture;
}

QPixmap movePicture()
{
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1d, 0x4f, 0x91), 1.5));
    p.drawLine(QPointF(9, 2), QPointF(9, 16));
    p.drawLine(QPointF(2, 9), QPointF(16, 9));
    p.setBrush(QColor(0x1d, 0x4f, 0x91));
    p.drawPolygon(QPolygonF({QPointF(9, 0), QPointF(6, 4), QPointF(12, 4)}));
    p.drawPolygon(QPolygonF({QPointF(9, 18), QPointF(6, 14), QPointF(12, 14)}));
    p.drawPolygon(QPolygonF({QPointF(0, 9), QPointF(4, 6), QPointF(4, 12)}));
    p.drawPolygon(QPolygonF({QPointF(18, 9), QPointF(14, 6), QPointF(14, 12)}));
    return picture;
}

} // namespace

template<class F>
bool DocumentWindow::command(F &&f)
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

DocumentWindow::DocumentWindow(DocumentDescriptor descriptor, QWidget *parent)
    : FormDialog(parent), m_d(std::move(descriptor))
{
    setObjectName(m_d.formName);
    setWindowTitle(m_d.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(m_d.size);
    build();
}

DocumentWindow::~DocumentWindow() = default;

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
    connect(b, &QPushButton::clicked, this, [this, slot] { command(slot); });
    m_buttons.insert(objectName, b);
    m_entryButtons->addWidget(b);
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
    m_page->addTab(buildEntryTab(), m_d.tabCaptions[0]);
    m_page->addTab(buildPendingTab(), m_d.tabCaptions[1]);
    m_page->addTab(buildQueryTab(), m_d.tabCaptions[2]);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_page);
    buildPartyPanels();
    connect(m_page, &QTabWidget::currentChanged, this,
            [this](int tab) { command([&] { cxPageChange(tab); }); });

    // The member's own objectNames: every part is looked up first, so that
    // two parts may swap names.
    QList<std::pair<QObject *, QString>> renaming;
    for (const auto &[from, to] : std::as_const(m_d.renamed)) {
        if (QObject *o = findChild<QObject *>(from))
            renaming.append({o, to});
    }
    for (const auto &[o, to] : std::as_const(renaming))
        o->setObjectName(to);
}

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

QWidget *DocumentWindow::buildEntryTab()
{
    m_entryTab = new QWidget;
    m_entryTab->setObjectName(u"cxTab1"_s);

    // Header: number, party, date.
    m_numberLabel = new QLabel;
    m_numberLabel->setObjectName(m_d.numberLabel);
    m_numberLabel->setStyleSheet(u"color: #c00000; font-weight: bold;"_s);
    m_numberLabel->setMinimumWidth(130);
    m_partyBox = new FilteredLineEdit;
    m_partyBox->setObjectName(m_d.partyBox);
    m_partyBox->setMaxLength(m_d.partyMaxLength);
    m_partyBox->setPlaceholderText(m_d.partyHint);
    m_partyBox->setToolTip(m_d.partyHint);
    m_partyBox->setMinimumWidth(220);
    m_partyButton = new QToolButton;
    m_partyButton->setObjectName(m_d.partyButton);
    m_partyButton->setText(u"…"_s);
    m_partyButton->setFocusPolicy(Qt::NoFocus);
    m_date = new DateEdit;
    m_date->setObjectName(u"dateCg"_s);
    auto *header = new QHBoxLayout;
    header->addWidget(label(DocumentTexts::numberCaption));
    header->addWidget(m_numberLabel);
    header->addSpacing(12);
    header->addWidget(label(m_d.partyCaption));
    header->addWidget(m_partyBox);
    header->addWidget(m_partyButton);
    if (!m_d.departmentCombo.isEmpty()) {
        m_department = new QComboBox;
        m_department->setObjectName(m_d.departmentCombo);
        m_department->setMinimumWidth(160);
        header->addWidget(m_department);
        m_partyBox->hide();
        m_partyButton->hide();
        connect(m_department, &QComboBox::currentIndexChanged, this, [this](int index) {
            m_partyCode = index < 0 ? QString() : Combos::getComboCode(m_department, index);
        });
        connect(m_department, &QComboBox::activated, this, [this](int index) {
            if (Combos::getComboCode(m_department, index) != u"-1"_s) {
                focusEntry();
                return;
            }
            m_department->setCurrentIndex(-1);
            command([&] { departmentAdd(); });
            const int chosen = m_department->currentIndex();
            if (chosen >= 0 && Combos::getComboCode(m_department, chosen) == u"-1"_s)
                m_department->setCurrentIndex(-1);
            else if (chosen >= 0)
                focusEntry();
        });
    }
    header->addSpacing(12);
    header->addWidget(label(m_d.dateCaption));
    header->addWidget(m_date);
    header->addStretch();

    // Commands.
    auto *commands = new QHBoxLayout;
    if (!m_d.addOldCaption.isEmpty())
        commands->addWidget(makeButton(u"btnAddOld"_s, m_d.addOldCaption, &DocumentWindow::btnAddOldClick));
    if (!m_d.addNewCaption.isEmpty())
        commands->addWidget(makeButton(u"btnAddNew"_s, m_d.addNewCaption, &DocumentWindow::btnAddNewClick));
    commands->addWidget(makeButton(u"btnModi"_s, u"修改"_s, &DocumentWindow::btnModiClick));
    commands->addWidget(makeButton(u"btnDel"_s, u"删除"_s, &DocumentWindow::btnDelClick));
    if (!m_d.importCaption.isEmpty()) {
        QAbstractButton *import =
            makeButton(u"btnImport"_s, m_d.importCaption, &DocumentWindow::btnImportClick);
        import->setToolTip(m_d.importHint);
        commands->addWidget(import);
    }
    addExtraCommands(commands, EntryTab);
    auto *print = new QToolButton;
    print->setObjectName(u"btnPrin"_s);
    print->setText(u"打印"_s);
    print->setPopupMode(QToolButton::InstantPopup);
    auto *printMenu = new QMenu(print);
    printMenu->setObjectName(u"btnPrinMenu"_s);
    QAction *printItem = printMenu->addAction(u"打印单据(&W)"_s);
    printItem->setObjectName(u"btnPrin_W"_s);
    QAction *previewItem = printMenu->addAction(u"预览单据(&X)"_s);
    previewItem->setObjectName(u"btnPrin_X"_s);
    print->setMenu(printMenu);
    m_buttons.insert(u"btnPrin"_s, print);
    m_actions.insert(u"btnPrin_W"_s, printItem);
    m_actions.insert(u"btnPrin_X"_s, previewItem);
    connect(printItem, &QAction::triggered, this, [this] {
        command([&] {
            if (!hasEntryLines())
                return;
            setPrinPara(m_number, PrintSource::Entry, Report::Mode::PrintWithDialog);
            setButtons();
        });
    });
    connect(previewItem, &QAction::triggered, this, [this] {
        command([&] {
            if (hasEntryLines())
                setPrinPara(m_number, PrintSource::Entry, Report::Mode::Preview);
        });
    });
    commands->addWidget(print);
    commands->addStretch();

    m_entryGrid = makeGrid(m_d.entryGrid);
    if (!m_d.entryGridPlain)
        connect(m_entryGrid, &DataGrid::rowDoubleClicked, this, [this] { runFrameCommand(u"btnModi"_s); });
    QMenu *popup = m_d.entryGridPlain ? nullptr : makePopup(m_d.entryPopupName, m_d.entryPopup, m_entryGrid);
    if (m_d.barcodePanel && popup) {
        m_barcodeToggle = popup->addAction(DocumentTexts::hideBarcode);
        m_barcodeToggle->setObjectName(u"btnRTm"_s);
        connect(m_barcodeToggle, &QAction::triggered, this,
                [this] { setBarcodePanelShown(m_barcodePanel->isHidden()); });
    }

    // Bottom: note, amounts, save and exit.
    m_note = new FilteredLineEdit;
    m_note->setObjectName(u"tnote"_s);
    m_note->setMaxLength(200);
    m_dueLabel = label(m_d.dueCaption);
    m_due = new MoneyEdit;
    m_due->setObjectName(u"tyfje"_s);
    m_due->setReadOnly(true);
    m_paidLabel = label(m_d.paidCaption);
    m_paid = new MoneyEdit;
    m_paid->setObjectName(u"tsfje"_s);
    m_paid->setReadOnly(m_d.countTotals);
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(label(DocumentTexts::noteCaption));
    noteRow->addWidget(m_note, 1);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_dueLabel);
    if (!m_d.dueFlag.isEmpty()) {
        QLabel *flag = label(u"￥"_s);
        flag->setObjectName(m_d.dueFlag);
        flag->hide();
        amountRow->addWidget(flag);
    }
    amountRow->addWidget(m_due);
    amountRow->addSpacing(12);
    amountRow->addWidget(m_paidLabel);
    amountRow->addWidget(m_paid);
    amountRow->addSpacing(12);
    if (!m_d.settlementWord.isEmpty()) {
        m_settlement = new QComboBox;
        m_settlement->setObjectName(u"comJsfs"_s);
        amountRow->addWidget(m_settlement);
    } else if (!m_d.settlementText.isEmpty()) {
        amountRow->addWidget(label(m_d.settlementText));
    }
    m_entryButtons = new QHBoxLayout;
    amountRow->addLayout(m_entryButtons);
    amountRow->addStretch();
    amountRow->addWidget(makeButton(u"btnOK"_s, u"保存(F5)"_s, &DocumentWindow::btnOKClick));
    amountRow->addWidget(makeButton(u"btnCancel"_s, u"退出(Esc)"_s, &DocumentWindow::btnCancelClick));

    auto *layout = new QVBoxLayout(m_entryTab);
    if (!m_d.entryTitle.isEmpty()) {
        QLabel *title = label(m_d.entryTitle);
        title->setObjectName(u"lTitle"_s);
        title->setStyleSheet(u"font-size: 16pt; font-weight: bold;"_s);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
    }
    layout->addLayout(header);
    layout->addLayout(commands);
    layout->addWidget(m_entryGrid, 1);
    layout->addLayout(noteRow);
    layout->addLayout(amountRow);

    // The barcode panel floats over the lines.
    m_barcodePanel = new QFrame(m_entryTab);
    m_barcodePanel->setObjectName(u"RzPanel_Tm"_s);
    m_barcodePanel->setFrameShape(QFrame::StyledPanel);
    m_barcodePanel->setAutoFillBackground(true);
    m_barcode = new QLineEdit;
    m_barcode->setObjectName(u"tSptm"_s);
    m_barcode->setMinimumWidth(200);
    auto *close = new QToolButton;
    close->setObjectName(u"btnPanelClose"_s);
    close->setText(u"×"_s);
    close->setFocusPolicy(Qt::NoFocus);
    // The two images are the panel's handles: dragging either moves it.
    m_barcodeImage = new QLabel;
    m_barcodeImage->setObjectName(u"img_Tm"_s);
    m_barcodeImage->setPixmap(barcodePicture());
    m_moveImage = new QLabel;
    m_moveImage->setObjectName(u"img_Move"_s);
    m_moveImage->setPixmap(movePicture());
    for (QLabel *image : {m_barcodeImage, m_moveImage}) {
        image->setCursor(Qt::SizeAllCursor);
        image->installEventFilter(this);
    }
    auto *barcodeRow = new QHBoxLayout(m_barcodePanel);
    barcodeRow->setContentsMargins(6, 4, 6, 4);
    barcodeRow->addWidget(m_moveImage);
    barcodeRow->addWidget(m_barcodeImage);
    barcodeRow->addWidget(label(DocumentTexts::barcodeCaption));
    barcodeRow->addWidget(m_barcode);
    barcodeRow->addWidget(close);
    m_barcodePanel->adjustSize();
    m_barcodePanel->setVisible(m_d.barcodePanel);
    // The tab gets its final size only as the window first shows: the panel
    // is placed whenever the tab's size changes.
    m_entryTab->installEventFilter(this);
    connect(close, &QToolButton::clicked, this, [this] { setBarcodePanelShown(false); });
    connect(m_barcode, &QLineEdit::returnPressed, this, [this] { command([&] { tSptmEnter(); }); });

    connect(m_date, &DateEdit::changed, this, [this] { command([&] { dateCgChange(); }); });
    connect(m_date, &DateEdit::closedUp, this, [this] { command([&] { dateCgCloseUp(); }); });
    connect(m_date, &DateEdit::left, this, [this] { command([&] { dateCgExit(); }); });
    return m_entryTab;
}

QWidget *DocumentWindow::buildPendingTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"cxTab2"_s);

    m_key = new FilteredLineEdit;
    m_key->setObjectName(u"tchkKey"_s);
    m_pendingParty = new FilteredLineEdit;
    m_pendingParty->setObjectName(u"tGhsName"_s);
    auto *partyButton = new QToolButton;
    partyButton->setObjectName(u"btnSeleGhs2"_s);
    partyButton->setText(u"…"_s);
    partyButton->setFocusPolicy(Qt::NoFocus);
    connect(partyButton, &QToolButton::clicked, this, [this] {
        m_partyPanel2->setBox(m_pendingParty);
        m_partyPanel2->showAll();
    });
    auto *search = new QHBoxLayout;
    search->addWidget(label(DocumentTexts::searchLabel));
    search->addWidget(m_key);
    search->addSpacing(12);
    QLabel *pendingCaption = label(m_d.pendingPartyCaption);
    search->addWidget(pendingCaption);
    search->addWidget(m_pendingParty);
    search->addWidget(partyButton);
    if (!m_d.pendingPartyBox) {
        for (QWidget *w : {static_cast<QWidget *>(pendingCaption), static_cast<QWidget *>(m_pendingParty),
                           static_cast<QWidget *>(partyButton)})
            w->hide();
    }
    search->addWidget(makeButton(u"btnSearch2"_s, u"查询(F2)"_s, &DocumentWindow::btnSearch2Click));
    search->addStretch();

    m_pendingGrid = makeGrid(m_d.pendingGrid);
    connect(m_pendingGrid, &DataGrid::currentRowChanged, this,
            [this] { command([&] { setShspList(); }); });
    connect(m_pendingGrid, &DataGrid::rowDoubleClicked, this,
            [this] { runFrameCommand(u"btn_ChaKan"_s); });

    // The lines of the document under the cursor.
    m_pendingLower = new QWidget;
    m_pendingLower->setObjectName(u"RzPanel_Bott1"_s);
    m_pendingPartyLabel = new QLabel;
    m_pendingPartyLabel->setObjectName(u"ghsname"_s);
    m_pendingPartyLabel->setStyleSheet(u"color: #0000c0;"_s);
    auto *lineCommands = new QHBoxLayout;
    lineCommands->addWidget(label(m_d.pendingPartyLabel));
    lineCommands->addWidget(m_pendingPartyLabel, 1);
    lineCommands->addWidget(makeButton(u"btnAdd"_s, u"新增商品"_s, &DocumentWindow::btnAddClick));
    addExtraCommands(lineCommands, PendingTab);
    lineCommands->addWidget(makeButton(u"btnTab2Modi"_s, u"修改商品"_s, &DocumentWindow::btnTab2ModiClick));
    lineCommands->addWidget(makeButton(u"btnDele"_s, u"删除商品"_s, &DocumentWindow::btnDeleClick));
    m_pendingLines = makeGrid(m_d.pendingLinesGrid);
    connect(m_pendingLines, &DataGrid::rowDoubleClicked, this,
            [this] { runFrameCommand(u"btnTab2Modi"_s); });
    auto *lower = new QVBoxLayout(m_pendingLower);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addLayout(lineCommands);
    lower->addWidget(m_pendingLines, 1);

    auto *lists = new QVBoxLayout;
    lists->addWidget(m_pendingGrid, 1);
    lists->addWidget(m_pendingLower);

    // Commands and the explanation.
    auto *side = new QVBoxLayout;
    side->addWidget(makeButton(u"btn_ChaKan"_s, u"查看单据"_s, &DocumentWindow::btn_ChaKanClick));
    side->addWidget(makeButton(u"btn_Check"_s, u"审核数据"_s, &DocumentWindow::btn_CheckClick));
    side->addWidget(makeButton(u"btn_Date"_s, m_d.dateButtonCaption, &DocumentWindow::btn_DateClick));
    side->addWidget(makeButton(u"btn_Dele"_s, u"删除单据"_s, &DocumentWindow::btn_DeleClick));
    side->addWidget(makeButton(u"btn_Prin"_s, u"打印"_s, &DocumentWindow::btn_PrinClick));
    side->addWidget(makeButton(u"btn_Export"_s, u"导出"_s, &DocumentWindow::btn_ExportClick));
    side->addWidget(makeButton(u"btn_Exit"_s, u"退出"_s, &DocumentWindow::btn_ExitClick));
    side->addSpacing(16);
    for (qsizetype i = 0; i < m_d.explanation.size(); ++i) {
        QLabel *l = label(m_d.explanation.at(i));
        l->setObjectName(u"lExplain%1"_s.arg(i + 1));
        l->setWordWrap(true);
        l->setStyleSheet(u"color: #0000c0;"_s);
        side->addWidget(l);
    }
    side->addStretch();
    auto *sideBox = new QWidget;
    sideBox->setObjectName(u"RzPanel_Cmd2"_s);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(170);

    m_commandsByName.insert(u"reviewOne"_s, &DocumentWindow::reviewOneClick);
    if (!m_d.partyModifyForm.isEmpty())
        m_commandsByName.insert(u"partyModify"_s, &DocumentWindow::partyModify);
    makePopup(u"barPopupMenu2"_s, m_d.pendingPopup, m_pendingGrid);
    makePopup(u"barPopupMenu"_s, m_d.pendingLinesPopup, m_pendingLines);

    auto *body = new QHBoxLayout;
    body->addLayout(lists, 1);
    body->addWidget(sideBox);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(search);
    layout->addLayout(body, 1);
    return tab;
}

QWidget *DocumentWindow::buildQueryTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"cxTab3"_s);

    m_from = new DateEdit;
    m_from->setObjectName(u"tdate1"_s);
    m_to = new DateEdit;
    m_to->setObjectName(u"tdate2"_s);
    m_presets = new DatePresetButton;
    m_presets->setObjectName(u"btnMenu1"_s);
    m_presets->setDateEdits(m_from, m_to);
    connect(m_presets, &DatePresetButton::presetChosen, this,
            [this] { command([&] { btnSearch1Click(); }); });
    m_queryParty = new FilteredLineEdit;
    m_queryParty->setObjectName(u"tGhsname3"_s);
    auto *partyButton = new QToolButton;
    partyButton->setObjectName(u"btnSeleGhs3"_s);
    partyButton->setText(u"…"_s);
    partyButton->setFocusPolicy(Qt::NoFocus);
    connect(partyButton, &QToolButton::clicked, this, [this] {
        m_partyPanel2->setBox(m_queryParty);
        if (m_d.queryChooserKeepsFilter)
            m_partyPanel2->showPanel();
        else
            m_partyPanel2->showAll();
    });

    auto *selection = new QHBoxLayout;
    selection->addWidget(
        label(m_d.queryRangeCaption.isEmpty() ? DocumentTexts::dateRange : m_d.queryRangeCaption));
    selection->addWidget(m_from);
    selection->addWidget(label(DocumentTexts::rangeTo));
    selection->addWidget(m_to);
    selection->addWidget(m_presets);
    selection->addSpacing(12);
    QLabel *keyLabel = label(m_d.queryPartyCaption);
    if (!m_d.queryKeyLabel.isEmpty()) {
        keyLabel->setObjectName(m_d.queryKeyLabel);
        m_queryKeyLabel = keyLabel;
    }
    selection->addWidget(keyLabel);
    selection->addWidget(m_queryParty);
    selection->addWidget(partyButton);
    if (!m_d.queryDepartmentCombo.isEmpty()) {
        partyButton->hide();
        if (!m_d.queryDepartmentCaption.isEmpty())
            selection->addWidget(label(m_d.queryDepartmentCaption));
        m_queryDepartment = new QComboBox;
        m_queryDepartment->setObjectName(m_d.queryDepartmentCombo);
        m_queryDepartment->setMinimumWidth(120);
        selection->addWidget(m_queryDepartment);
    }
    selection->addWidget(makeButton(u"btnSearch1"_s, u"查询(F2)"_s, &DocumentWindow::btnSearch1Click));
    selection->addSpacing(12);
    auto *radios = new QButtonGroup(this);
    for (int i = 0; i < m_d.views.size(); ++i) {
        auto *r = new QRadioButton(m_d.views.at(i).caption);
        r->setObjectName(m_d.views.at(i).radioName);
        radios->addButton(r, i);
        selection->addWidget(r);
        m_viewRadios << r;
        connect(r, &QRadioButton::clicked, this, [this, i] { command([&] { setView(i); }); });
    }
    selection->addStretch();

    auto *commands = new QHBoxLayout;
    commands->addWidget(makeButton(u"btn_Chakan3"_s, u"查看单据"_s, &DocumentWindow::btn_Chakan3Click));
    commands->addWidget(makeButton(u"btn_UnChk"_s, u"取消审核"_s, &DocumentWindow::btn_UnChkClick));
    if (!m_d.wholeReturnCaption.isEmpty()) {
        commands->addWidget(
            makeButton(u"btn_Zdth"_s, m_d.wholeReturnCaption, &DocumentWindow::btnWholeReturnClick));
    }
    commands->addWidget(makeButton(u"btn_Prin3"_s, u"打印"_s, &DocumentWindow::btn_Prin3Click));
    commands->addWidget(makeButton(u"btn_Export3"_s, u"导出"_s, &DocumentWindow::btn_Export3Click));
    commands->addWidget(makeButton(u"btn_Exit3"_s, u"退出"_s, &DocumentWindow::btn_ExitClick));
    commands->addStretch();

    m_views = new QStackedWidget;
    m_views->setObjectName(u"RzPanel_Views"_s);
    for (int i = 0; i < m_d.views.size(); ++i) {
        const QueryView &v = m_d.views.at(i);
        auto *panel = new QWidget;
        panel->setObjectName(v.panelName);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        DataGrid *upper = makeGrid(v.grid);
        column->addWidget(upper, 1);
        if (v.upperPopup) {
            connect(upper, &DataGrid::rowDoubleClicked, this,
                    [this] { runFrameCommand(u"btn_Chakan3"_s); });
            makePopup(u"barPopupMenu4_%1"_s.arg(i + 1), m_d.queryPopup, upper);
        }
        QWidget *lowerPanel = nullptr;
        QLabel *lowerLabel = nullptr;
        if (!v.lowerPanelName.isEmpty()) {
            lowerPanel = new QWidget;
            lowerPanel->setObjectName(v.lowerPanelName);
            lowerLabel = new QLabel;
            lowerLabel->setObjectName(v.lowerLabelName);
            lowerLabel->setStyleSheet(u"color: #0000c0;"_s);
            auto *caption = new QHBoxLayout;
            caption->addWidget(label(v.lowerCaption));
            caption->addWidget(lowerLabel, 1);
            DataGrid *lower = makeGrid(v.lowerGrid);
            connect(lower, &DataGrid::rowDoubleClicked, this,
                    [this] { runFrameCommand(u"btn_Chakan3"_s); });
            if (v.source == QueryView::Source::Summary)
                makePopup(u"barPopupMenu4_%1b"_s.arg(i + 1), m_d.queryPopup, lower);
            auto *lowerColumn = new QVBoxLayout(lowerPanel);
            lowerColumn->setContentsMargins(0, 0, 0, 0);
            lowerColumn->addLayout(caption);
            lowerColumn->addWidget(lower, 1);
            column->addWidget(lowerPanel);
        }
        if (v.source == QueryView::Source::Documents)
            connect(upper, &DataGrid::currentRowChanged, this,
                    [this] { command([&] { setDjDetailList(); }); });
        else if (v.source == QueryView::Source::Summary)
            connect(upper, &DataGrid::currentRowChanged, this,
                    [this] { command([&] { setGoodsList(); }); });
        m_lowerPanels << lowerPanel;
        m_lowerLabels << lowerLabel;
        m_views->addWidget(panel);
    }

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(selection);
    layout->addLayout(commands);
    layout->addWidget(m_views, 1);
    return tab;
}

void DocumentWindow::buildPartyPanels()
{
    // The party panel of the entry tab.
    m_partyPanel = new LookupPanel(m_partyBox, this);
    m_partyPanel->setObjectName(m_d.partyPanel);
    m_partyPanel->setTitle(m_d.partyPanelTitle);
    m_partyPanel->setColumns(m_d.partyColumns);
    m_partyPanel->setFilterFields(m_d.partyFilterFields);
    m_partyPanel->setCodeField(m_d.partyCodeField);
    m_partyPanel->setNameField(m_d.partyNameField);
    m_partyPanel->setSearchBox(m_d.partyPanelSearch);
    m_partyPanel->setCodeTarget(&m_partyCode);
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
    connect(m_partyButton, &QToolButton::clicked, m_partyPanel, &LookupPanel::showAll);

    // The second panel, shared by the pending and query tabs.
    m_partyPanel2 = new LookupPanel(m_pendingParty, this);
    m_partyPanel2->setObjectName(u"RzPanel_Ghs2"_s);
    m_partyPanel2->setTitle(m_d.partyPanelTitle);
    QList<LookupColumn> columns = m_d.partyColumns;
    if (columns.size() > 5)
        columns = columns.mid(0, 5);
    m_partyPanel2->setColumns(columns);
    m_partyPanel2->setFilterFields(m_d.secondPartyFilterFields.isEmpty() ? m_d.partyFilterFields
                                                                         : m_d.secondPartyFilterFields);
    m_partyPanel2->setCodeField(m_d.partyCodeField);
    m_partyPanel2->setNameField(m_d.partyNameField);
    if (m_d.secondPanelAllButtons)
        m_partyPanel2->setButtons(LookupButton::All | LookupButton::Current);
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
    const Session::State &s = Session::state();
    const Ledger::Kind &k = kind();
    m_buttons.value(u"btnOK"_s)->setEnabled(true);
    m_futureDateState = 0;
    const QDate today = Clock::today();
    m_from->setValueText(firstOfMonth(m_d.rangeFromPreviousMonth ? today.addMonths(-1) : today));
    m_to->setValue(today);
    Session::handOver().passValue.clear();
    m_paid->setValue(0);
    m_due->setValue(0);
    m_page->setCurrentIndex(EntryTab);
    // Each opening starts the query on its first view.
    m_view = 0;
    if (!m_viewRadios.isEmpty()) {
        m_viewRadios.at(0)->setChecked(true);
        m_views->setCurrentIndex(0);
    }

    // Rights of the pending and query commands.
    m_buttons.value(u"btn_Check"_s)->setEnabled(granted(k.reviewRight));
    // The popup items follow their buttons as the popups open.
    m_buttons.value(u"btn_UnChk"_s)->setEnabled(granted(k.cancelRight));
    const bool deleting = granted(m_d.deleteRight);
    m_buttons.value(u"btn_Dele"_s)->setEnabled(deleting);
    if (QAbstractButton *whole = m_buttons.value(u"btn_Zdth"_s)) {
        whole->setEnabled(std::any_of(m_d.wholeReturnRights.cbegin(), m_d.wholeReturnRights.cend(),
                                      granted));
    }

    m_partyPanel->hidePanel();
    m_partyPanel2->hidePanel();
    startEntry();

    if (m_d.dateWithTime) {
        m_date->setWithTime(Session::isTrue(s.paramSaleTimeStamp));
        m_date->setFixedWidth(140);
    }
    // The number of the date shown, and the lines the operator left under it.
    if (m_d.numberForDocumentDate) {
        // The last document's date stays only when another window opened this one.
        if (s.paramDocDateSource != u"1"_s || openedFromMenu())
            setEntryDateNow();
    } else {
        setEntryDateNow();
    }
    setOpenedFromMenu(false);
    openGridViewData(Numbering::getNewDjNoForDate(k.header, numberColumn, k.code, entryDate()));
    updateBottomJe();

    if (m_settlement) {
        Combos::fillItems(m_settlement, Goods::fillSettlementCombo(m_d.settlementWord));
        const int index = s.paramDefaultSettlement.toInt();
        m_settlement->setCurrentIndex(index >= 0 && index < m_settlement->count() ? index : 0);
    }
    reloadPartyList();
    if (m_queryDepartment) {
        Combos::fillCodeCombo(m_queryDepartment, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"id"_s,
                              m_d.allDepartmentsText);
        m_queryDepartment->setCurrentIndex(0);
    }
    applyColumnSettings();
    applyPriceRight();
    formResize();
    entryOpened();
}

void DocumentWindow::entryOpened() {}

void DocumentWindow::setEntryDateNow()
{
    if (m_date->withTime())
        m_date->setValue(Clock::now());
    else
        m_date->setValue(Clock::today());
}

void DocumentWindow::addExtraCommands(QBoxLayout *row, int tab)
{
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
    if (c.tab == PendingTab) {
        const qint64 id = pendingHeaderId();
        if (id != 0 && openForm(c.form, id))
            updateCheckShdjYfje();
        return;
    }
    if (!c.refusalWithoutLines.isEmpty() && !hasEntryLines()) {
        inform(c.refusalWithoutLines);
        return;
    }
    if (openForm(c.form)) {
        // A picker may have moved the entry to a fresh number.
        auto *picker = keptForm<GoodsPicker>(c.form);
        if (picker && !picker->result().number.isEmpty())
            m_number = picker->result().number;
        reloadEntry();
        updateBottomJe();
    }
}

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
    if (!m_department)
        return;
    const QSignalBlocker blocker(m_department);
    Combos::fillCodeComboWhere(m_department, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"id"_s,
                               u"where 1=1"_s, m_d.departmentAddText);
    int index = 0;
    for (int i = 0; i < m_department->count(); ++i) {
        if (!code.isEmpty() && Combos::getComboCode(m_department, i) == code)
            index = i;
    }
    // The add item is no department.
    if (m_department->count() > 0 && Combos::getComboCode(m_department, index) == u"-1"_s)
        index = -1;
    m_department->setCurrentIndex(index);
    m_partyCode = index < 0 ? QString() : Combos::getComboCode(m_department, index);
}

DocumentWindow::QueryFilter DocumentWindow::queryFilter() const
{
    QueryFilter f{m_from->dateText(), m_to->dateText(), m_queryParty->text().trimmed(), {}};
    if (m_queryDepartment && m_queryDepartment->currentIndex() >= 0) {
        const QString code = Combos::getComboCode(m_queryDepartment, m_queryDepartment->currentIndex());
        if (code != u"-1"_s)
            f.department = code;
    }
    return f;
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

void DocumentWindow::startEntry()
{
    m_buttons.value(u"btnModi"_s)->hide();
    m_buttons.value(u"btnDel"_s)->hide();
    m_buttons.value(u"btnPrin"_s)->hide();
    const auto [code, name] = defaultParty();
    setParty(code, name);
    m_note->clear();
    if (m_d.barcodePanel) {
        setBarcodePanelShown(true);
        m_barcode->clear();
        m_barcode->setFocus();
    }
}

void DocumentWindow::applyColumnSettings()
{
    const Session::State &s = Session::state();
    const bool colour = Session::isTrue(s.paramUseColour);
    const bool note = Session::isTrue(s.paramShowGoodsNote);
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
    const bool shown = Session::isTrue(m_d.costRight ? s.rightShowCost : s.rightShowSalePrice);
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
    for (QWidget *w : {static_cast<QWidget *>(m_due), static_cast<QWidget *>(m_dueLabel),
                       static_cast<QWidget *>(m_paid), static_cast<QWidget *>(m_paidLabel)})
        w->setVisible(shown || m_d.countTotals);
    if (m_d.singleTotal) {
        m_due->hide();
        m_dueLabel->hide();
    }
    m_buttons.value(u"btn_Prin"_s)->setEnabled(shown);
    m_buttons.value(u"btn_Prin3"_s)->setEnabled(shown);
}

bool DocumentWindow::canClose()
{
    m_partyPanel->hidePanel();
    m_partyPanel2->hidePanel();
    if (!hasEntryLines())
        return true;
    switch (Dialogs::messages().questionWithCancel(DocumentTexts::unsaved)) {
    case Dialogs::Answer::Yes:
        // The window closes whatever the save did.
        command([&] { btnOKClick(); });
        return true;
    case Dialogs::Answer::No:
        command([&] { Documents::discardEntry(m_d.kind, m_number); });
        reloadEntry();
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
    if (m_partyPanel->isVisible()) {
        if (panelF5 || key == Qt::Key_Escape || key == Qt::Key_F9) {
            m_partyPanel->handleKey(key);
            return true;
        }
        if (key == Qt::Key_F8)
            return true;
        if (key == Qt::Key_F2 && m_d.partyPanelF2Filters) {
            if (QLineEdit *search = m_partyPanel->searchBox()) {
                search->setFocus();
                m_partyPanel->filter(search->text().trimmed());
            }
            return true;
        }
    }
    if (m_partyPanel2->isVisible() && (panelF5 || key == Qt::Key_Escape)) {
        m_partyPanel2->handleKey(key);
        return true;
    }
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
        m_barcodeMoved = false;
    FormDialog::resizeEvent(event);
    formResize();
}

bool DocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entryTab) {
        if (event->type() == QEvent::Resize)
            placeBarcodePanel();
        return FormDialog::eventFilter(watched, event);
    }
    if (watched != m_barcodeImage && watched != m_moveImage)
        return FormDialog::eventFilter(watched, event);
    // Either image drags the panel, as a window is dragged by its caption.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_barcodeDragging = true;
        m_dragStartGlobal = mouse->globalPosition().toPoint();
        m_dragStartPos = m_barcodePanel->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (m_barcodeDragging) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_barcodeMoved = true;
            m_barcodePanel->move(m_dragStartPos + mouse->globalPosition().toPoint() - m_dragStartGlobal);
            placeBarcodePanel();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_barcodeDragging) {
            m_barcodeDragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return FormDialog::eventFilter(watched, event);
}

QPoint DocumentWindow::barcodePanelPlace() const
{
    return {16, height() <= 650 ? 388 : m_entryTab->height() - 150};
}

// The panel stays where the user dragged it, else at its place for the
// window's height; either way whole inside the entry tab, so that it can
// always be seen and caught again.
void DocumentWindow::placeBarcodePanel()
{
    if (!m_barcodePanel)
        return;
    QPoint at = m_barcodeMoved ? m_barcodePanel->pos() : barcodePanelPlace();
    at.setX(qBound(0, at.x(), qMax(0, m_entryTab->width() - m_barcodePanel->width())));
    at.setY(qBound(0, at.y(), qMax(0, m_entryTab->height() - m_barcodePanel->height())));
    m_barcodePanel->move(at);
}

void DocumentWindow::formResize()
{
    const int h = height();
    const int lower = h <= 650 ? 245 : (h - 260) / 2;
    QList<QWidget *> panels{m_pendingLower};
    for (QWidget *p : std::as_const(m_lowerPanels)) {
        if (p)
            panels << p;
    }
    for (QWidget *p : panels) {
        p->setFixedHeight(lower);
        if (auto *g = p->findChild<DataGrid *>())
            g->setFixedHeight(lower - 36);
    }
    placeBarcodePanel();
}

// ---- Hooks -----------------------------------------------------------------------

std::pair<QString, QString> DocumentWindow::defaultParty()
{
    return {};
}

QString DocumentWindow::partyCheck()
{
    const bool empty = m_department ? m_department->currentText().trimmed().isEmpty()
                                    : m_partyBox->text().trimmed().isEmpty();
    if (!m_d.partyRequired.isEmpty() && empty)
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
    const Session::State &s = Session::state();
    const Ledger::Kind &k = kind();
    QMap<QString, QString> v;
    v[u"comName"_s] = s.companyName;
    v[u"comTele"_s] = s.companyTele;
    v[u"comAddress"_s] = s.companyAddress;
    v[u"jhDate"_s] = m_date->valueText();
    v[u"Note"_s] = m_note->text();
    v[u"checker"_s] = QString();
    v[u"chkrq"_s] = QString();
    if (!m_d.partyPrintPrefix.isEmpty()) {
        const QString &p = m_d.partyPrintPrefix;
        v[p + u"Name"_s] = m_partyBox->text().trimmed();
        const Db::Rows party = DocumentReads::partner(m_d.kind, m_partyCode);
        // The partner record's own prefix: ghs_lxr, kh_lxr ...
        const QString column = k.partnerColumn.chopped(3);
        for (const auto &[name, field] : {std::pair{u"Lxr"_s, u"_lxr"_s}, std::pair{u"Tele"_s, u"_tele"_s},
                                          std::pair{u"Address"_s, u"_address"_s}}) {
            v[p + name] = party.isEmpty() || party.columnIndex(column + field) < 0
                ? QString()
                : party[0].text(column + field);
        }
    }
    if (!k.dueColumn.isEmpty()) {
        const int money = s.paramMoneyDecimals;
        const double due = Db::round(m_due->value(), money);
        const double paid = Db::round(m_paid->value(), money);
        v[u"xxyh"_s] = QString();
        v[u"xxyf"_s] = Db::numberText(due);
        v[u"xxsf"_s] = Db::numberText(paid);
        v[u"yf"_s] = Text::getAmountInCapitals(QString::number(due, 'f', 2));
        v[u"sf"_s] = Text::getAmountInCapitals(QString::number(paid, 'f', 2));
    }
    return v;
}

// ---- Forms opened by key ---------------------------------------------------------

std::optional<int> DocumentWindow::openForm(const QString &key, qint64 headerId, qint64 lineId,
                                            const Db::Rows &record, const QVariantMap &properties)
{
    if (key.isEmpty()) {
        FormRegistry::showNotYet();
        return std::nullopt;
    }
    return FormRegistry::instance().openIfBuilt(key, [&](FormDialog &form) {
        form.setProperty("documentKind", m_d.kind);
        form.setProperty("documentNumber", m_number);
        form.setProperty("documentDate", entryDate());
        form.setProperty("headerId", headerId);
        form.setProperty("lineId", lineId);
        form.setProperty("recordId", record.isEmpty() ? 0 : record[0].integer(u"id"_s));
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            form.setProperty(it.key().toUtf8().constData(), it.value());
        if (auto *editor = qobject_cast<RecordEditor *>(&form)) {
            editor->setMode(record.isEmpty() ? RecordEditor::Mode::Add : RecordEditor::Mode::Modify);
            editor->setRecord(record);
        }
        if (auto *goodsEditor = dynamic_cast<GoodsEditorOpening *>(&form))
            goodsEditor->setOpening(kind().printWord, 0);
        if (auto *picker = qobject_cast<GoodsPicker *>(&form)) {
            GoodsPicker::Params p;
            p.target = headerId != 0 ? GoodsPicker::Target::Pending : GoodsPicker::Target::Entry;
            p.number = m_number;
            p.date = headerId != 0 ? pendingDate() : entryDate();
            p.headerId = headerId;
            p.supplier = headerId != 0 ? pendingPartner() : m_partyCode;
            p.followDate = m_d.renumberForDate;
            if (m_d.dialogsTakeKind)
                p.kind = m_d.kind;
            picker->setParams(p);
        }
        if (auto *lineEditor = qobject_cast<LineEditor *>(&form)) {
            LineEditor::Params p;
            p.mode = headerId != 0 ? LineEditor::Mode::PendingLine : LineEditor::Mode::EntryLine;
            p.rowId = lineId;
            p.number = m_number;
            p.date = headerId != 0 ? pendingDate() : entryDate();
            p.headerId = headerId;
            p.supplier = headerId != 0 ? pendingPartner() : m_partyCode;
            if (m_d.dialogsTakeKind)
                p.kind = m_d.kind;
            lineEditor->setParams(p);
        }
    });
}

QString DocumentWindow::pendingDate() const
{
    if (m_pendingGrid->currentRow() < 0)
        return entryDate();
    return m_pendingGrid->currentText(kind().dateColumn).left(10);
}

QString DocumentWindow::pendingPartner() const
{
    const QString column = kind().partnerColumn;
    if (column.isEmpty() || m_pendingGrid->currentRow() < 0)
        return {};
    return m_pendingGrid->currentText(column);
}

template<class T>
T *DocumentWindow::keptForm(const QString &key) const
{
    FormRegistry &forms = FormRegistry::instance();
    if (key.isEmpty() || !forms.contains(key) || !forms.isCreated(key))
        return nullptr;
    return qobject_cast<T *>(forms.form(key));
}

// ---- Entry tab -------------------------------------------------------------------

QString DocumentWindow::entryDate() const
{
    return m_date->dateText();
}

void DocumentWindow::setParty(const QString &code, const QString &name)
{
    m_partyCode = code;
    m_partyBox->setText(name);
    if (m_department)
        fillDepartments(code);
}

void DocumentWindow::partyChosen(const QString &code, const QString &)
{
    // The panel wrote the name into the box and the code into m_partyCode.
    m_partyCode = code;
    focusEntry();
}

// After a choice the hands go on scanning or entering lines: a focus left
// to Qt (the hidden list's next widget) would be a command button, which
// the scanner's Enter would press.
void DocumentWindow::focusEntry()
{
    if (m_page->currentIndex() != EntryTab)
        return;
    if (m_d.barcodePanel && !m_barcodePanel->isHidden())
        m_barcode->setFocus(Qt::OtherFocusReason);
    else
        m_entryGrid->view()->setFocus(Qt::OtherFocusReason);
}

void DocumentWindow::reloadPartyList()
{
    const Db::Rows partners = partyRows();
    m_partyPanel->setRows(partners);
    m_partyPanel2->setRows(partners);
}

void DocumentWindow::partyAdd()
{
    QVariantMap properties;
    if (!m_d.partyAddOrigin.isEmpty())
        properties.insert(u"origin"_s, m_d.partyAddOrigin);
    if (openForm(m_d.partyAddForm, 0, 0, {}, properties))
        reloadPartyList();
}

void DocumentWindow::partyModify()
{
    const int row = m_partyPanel->currentRow();
    if (row < 0)
        return;
    const Db::Rows &rows = m_partyPanel->lookupModel()->rows();
    const Db::Rows record(rows.columns(), {rows.data().at(row)});
    if (openForm(m_d.partyModifyForm, 0, 0, record))
        reloadPartyList();
}

void DocumentWindow::openGridViewData(const QString &number)
{
    m_number = number;
    m_numberLabel->setText(number);
    m_entryGrid->setRows(entryLineRows(number));
}

void DocumentWindow::reloadEntry()
{
    const QVariant line = m_entryGrid->currentValue(u"id"_s);
    openGridViewData(m_number);
    if (line.isValid())
        m_entryGrid->locate(u"id"_s, line.toString());
}

bool DocumentWindow::hasEntryLines() const
{
    return m_entryGrid->rowCount() > 0;
}

void DocumentWindow::setButtons()
{
    const bool lines = hasEntryLines();
    m_buttons.value(u"btnModi"_s)->setVisible(lines);
    m_buttons.value(u"btnDel"_s)->setVisible(lines);
    m_buttons.value(u"btnPrin"_s)->setVisible(
        lines && !Session::isTrue(Session::state().paramNoPrintBeforeSave));
    if (!m_d.dueFlag.isEmpty())
        findChild<QLabel *>(m_d.dueFlag)->setVisible(lines && !m_due->isHidden());
    if (m_d.partyLocksWithLines) {
        m_partyBox->setEnabled(!lines);
        m_partyButton->setVisible(!lines && !m_department);
        if (m_department)
            m_department->setEnabled(!lines);
    }
}

void DocumentWindow::updateBottomJe()
{
    setButtons();
    const Ledger::Kind &k = kind();
    const Documents::Totals totals = Documents::entryTotals(m_d.kind, m_number);
    if (m_d.countTotals) {
        // Book and counted quantity of the operator's lines.
        m_due->setValue(totals.book);
        m_paid->setValue(totals.qty);
        return;
    }
    m_due->setValue(totals.due);
    const Session::State &s = Session::state();
    const QString paidDefault = k.paidDefault == Ledger::PaidDefault::Purchase ? s.paramPurchasePaidDefault
        : k.paidDefault == Ledger::PaidDefault::Sale                          ? s.paramSalePaidDefault
                                                                               : u"0"_s;
    // "1": the amount paid stays for the user to type.
    if (paidDefault == u"0"_s)
        m_paid->setValue(totals.due);
}

void DocumentWindow::btnAddOldClick()
{
    if (m_d.addNeedsParty && m_partyBox->text().trimmed().isEmpty()) {
        inform(m_d.partyRequired);
        return;
    }
    if (openForm(m_d.pickerForm)) {
        // The picker may have moved the entry to a fresh number.
        auto *picker = keptForm<GoodsPicker>(m_d.pickerForm);
        if (picker && !picker->result().number.isEmpty())
            m_number = picker->result().number;
        reloadEntry();
        updateBottomJe();
    }
}

void DocumentWindow::btnAddNewClick()
{
    Session::HandOver &handOver = Session::handOver();
    const QString word = kind().printWord;
    handOver.passValue.clear();
    const bool opened = openForm(m_d.newGoodsForm).has_value();
    // The goods add editor leaves the new goods' code in passValue.
    const QString goods = handOver.passValue;
    handOver.passValue.clear();
    if (!opened)
        return;
    if (!goods.isEmpty() && goods != word) {
        FormRegistry::instance().openIfBuilt(m_d.lineEditorForm, [&](FormDialog &form) {
            form.setProperty("documentKind", m_d.kind);
            form.setProperty("documentNumber", m_number);
            form.setProperty("documentDate", entryDate());
            form.setProperty("goods", goods);
            if (auto *lineEditor = qobject_cast<LineEditor *>(&form)) {
                LineEditor::Params p;
                p.mode = LineEditor::Mode::NewGoodsLine;
                p.goods = goods;
                p.number = m_number;
                p.date = entryDate();
                p.supplier = m_partyCode;
                lineEditor->setParams(p);
            }
        });
        auto *lineEditor = keptForm<LineEditor>(m_d.lineEditorForm);
        if (lineEditor && !lineEditor->result().number.isEmpty())
            m_number = lineEditor->result().number;
    }
    reloadEntry();
    updateBottomJe();
}

void DocumentWindow::btnModiClick()
{
    if (!hasEntryLines() || m_entryGrid->currentRow() < 0)
        return;
    const qint64 line = m_entryGrid->currentValue(u"id"_s).toLongLong();
    if (openForm(lineEditorFor(*m_entryGrid), 0, line)) {
        reloadEntry();
        updateBottomJe();
    }
}

QString DocumentWindow::lineEditorFor(const DataGrid &)
{
    return m_d.lineEditorForm;
}

void DocumentWindow::btnDelClick()
{
    if (!hasEntryLines() || m_entryGrid->currentRow() < 0)
        return;
    if (!confirmed(m_d.deleteLineQuestion))
        return;
    const qint64 line = m_entryGrid->currentValue(u"id"_s).toLongLong();
    if (m_d.deleteLinesOfGoods)
        Documents::deleteEntryLinesOfGoods(m_d.kind, line);
    else
        Documents::deleteEntryLine(m_d.kind, line);
    openGridViewData(m_number);
    updateBottomJe();
    if (m_d.deleteLineCopiesDue)
        m_paid->setValue(m_due->value());
}

void DocumentWindow::btnImportClick()
{
    std::optional<QString> imported;
    const auto opened = FormRegistry::instance().openIfBuilt(m_d.importForm, [&](FormDialog &form) {
        if (auto *dialog = qobject_cast<FixedTemplateImport *>(&form))
            dialog->setDocument(m_number, entryDate());
    });
    if (!opened)
        return;
    if (auto *dialog = qobject_cast<FixedTemplateImport *>(FormRegistry::instance().form(m_d.importForm)))
        imported = dialog->importedNumber();
    // The lines may have gone under a fresh number: the entry follows it.
    if (imported && !imported->isEmpty())
        m_number = *imported;
    reloadEntry();
    updateBottomJe();
}

void DocumentWindow::btnCancelClick()
{
    close();
}

void DocumentWindow::setBarcodePanelShown(bool shown)
{
    if (!m_d.barcodePanel)
        return;
    m_barcodePanel->setVisible(shown);
    if (shown)
        m_barcodePanel->raise();
    if (m_barcodeToggle)
        m_barcodeToggle->setText(shown ? DocumentTexts::hideBarcode : DocumentTexts::showBarcode);
}

void DocumentWindow::tSptmEnter()
{
    const QString text = m_barcode->text().trimmed();
    if (text.isEmpty())
        return;
    // A scan that adds no line leaves its text selected, so that the next
    // scan replaces it instead of being appended to it.
    const auto keepSelected = [this] {
        m_barcode->setFocus(Qt::OtherFocusReason);
        m_barcode->selectAll();
    };
    const std::optional<Documents::LineInput> line = barcodeLine(text);
    if (!line) {
        inform(DocumentTexts::noBarcode);
        keepSelected();
        return;
    }
    if (!acceptBarcodeLine(*line)) {
        keepSelected();
        return;
    }
    const Documents::Added added =
        m_d.renumberForDate ? Documents::addEntryLinesOnDate(m_d.kind, m_number, entryDate(), {*line})
                            : Documents::addEntryLines(m_d.kind, m_number, entryDate(), {*line});
    openGridViewData(added.number);
    m_entryGrid->setCurrentRow(m_entryGrid->rowCount() - 1);
    updateBottomJe();
    m_barcode->clear();
}

// The date: a date after today is asked about once per choice; leaving the
// box takes the number of the date's day.
void DocumentWindow::dateCgChange()
{
    if (!m_d.dateQuestion || m_futureDateState == 1 || m_futureDateState == 2)
        return;
    const QString chosen = entryDate();
    const QString today = Clock::todayText();
    if (chosen <= today)
        return;
    if (confirmed(DocumentTexts::futureDate.arg(chosen, today))) {
        m_futureDateState = 2;
    } else {
        m_date->setValue(Clock::today());
        m_futureDateState = 1;
    }
}

void DocumentWindow::dateCgCloseUp()
{
    if (!m_d.dateQuestion)
        return;
    if (m_futureDateState == 1)
        m_date->setValue(Clock::today());
    m_futureDateState = 0;
}

void DocumentWindow::dateCgExit()
{
    if (!m_d.dateQuestion)
        return;
    if (m_futureDateState == 1)
        m_date->setValue(Clock::today());
    m_futureDateState = 0;
    // A failure leaves the entry under its number, unannounced: the save
    // and the line adds renumber again.
    try {
        const QString number = Documents::renumberEntry(m_d.kind, m_number, entryDate());
        if (number != m_number)
            openGridViewData(number);
    } catch (...) {
    }
}

// The save, in this order: the checks, the question, then one transaction
// that gives the entry the number of its date and writes the header (and
// the member's step after it); a review on save is a second command after
// the save committed, so that a refused review leaves the document pending.
void DocumentWindow::btnOKClick()
{
    if (!hasEntryLines()) {
        inform(DocumentTexts::noLines);
        return;
    }
    const QString refusal = partyCheck();
    if (!refusal.isEmpty()) {
        inform(refusal);
        return;
    }
    const QString question = partyQuestion();
    if (!question.isEmpty() && !confirmed(question))
        return;
    const bool review = reviewOnSave();
    if (!confirmed(review ? m_d.reviewOnSaveQuestion : m_d.pendingSaveQuestion))
        return;
    QAbstractButton *ok = m_buttons.value(u"btnOK"_s);
    ok->setEnabled(false);
    ok->repaint();

    const Session::State &s = Session::state();
    if (m_d.roundPaidOnSave && Session::isTrue(s.paramRoundTotals))
        m_paid->setValue(Db::round(m_paid->value(), s.paramTotalDecimals.toInt()));
    Documents::HeaderInput header;
    header.date = m_date->valueText();
    header.partner = m_partyCode;
    header.due = m_d.singleTotal ? m_paid->value() : m_due->value();
    header.paid = m_paid->value();
    header.settlement = m_settlement ? m_settlement->currentIndex() : 1;
    header.note = m_note->text().trimmed();

    Documents::Saved saved;
    try {
        if (m_d.renumberForDate) {
            saved = Documents::saveEntryOnDate(m_d.kind, m_number, entryDate(),
                                               [&](const QString &number) {
                                                   return saveEntry(number, header, review);
                                               });
        } else {
            saved = saveEntry(m_number, header, review);
        }
    } catch (...) {
        // Nothing was written: the entry stays as it was, amounts as typed,
        // for another try.
        ok->setEnabled(true);
        reloadEntry();
        setButtons();
        throw;
    }
    if (review)
        command([&] { checkDj(saved.headerId); });
    if (m_d.printOnSave && Session::isTrue(s.paramPrintOnSave))
        command([&] { setPrinPara(saved.number, PrintSource::Stored, Report::Mode::Print); });
    formActivate();
}

bool DocumentWindow::setPrinPara(const QString &number, PrintSource source, Report::Mode mode)
{
    const Session::State &s = Session::state();
    const bool prices = Session::isTrue(m_d.costRight ? s.rightShowCost : s.rightShowSalePrice);
    const QString report = prices ? m_d.documentTemplate : m_d.documentTemplateWithoutPrice;
    const QString printKind = m_d.printKind.isEmpty() ? m_d.kind : m_d.printKind;
    if (source == PrintSource::Entry) {
        const QString lineKind = m_d.printLineKind.isEmpty() ? printKind : m_d.printLineKind;
        return DocumentPreview::showEntry(report, number, lineKind, entryPrintVariables(), mode, this);
    }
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
    if (check.refused()) {
        inform(check.refusal);
        outcome.status = Ledger::Outcome::Status::Refused;
        outcome.refusal = check.refusal;
        return outcome;
    }
    const std::optional<Ledger::Answers> answers = ask(check);
    if (!answers)
        return outcome;
    Ledger::ReviewInput input;
    input.answers = *answers;
    outcome = Ledger::review(m_d.kind, headerId, input);
    if (outcome.refused())
        inform(outcome.refusal);
    return outcome;
}

// ---- Pending tab ------------------------------------------------------------------

void DocumentWindow::cxPageChange(int tab)
{
    m_partyPanel->hidePanel();
    m_partyPanel2->hidePanel();
    if (tab == PendingTab) {
        m_partyPanel2->setBox(m_pendingParty);
        m_key->clear();
        m_pendingParty->clear();
        btnSearch2Click();
    } else if (tab == QueryTab) {
        m_partyPanel2->setBox(m_queryParty);
        m_queryParty->clear();
        setView(m_d.queryKeepsView ? m_view : 0);
    } else if (tab > QueryTab) {
        extraTabShown(tab);
    }
}

QString DocumentWindow::pendingPartyText() const
{
    return partyFilter(m_pendingParty->text(), m_d);
}

void DocumentWindow::btnSearch2Click()
{
    reloadPending(0);
    if (m_page->currentIndex() == PendingTab)
        m_pendingGrid->view()->setFocus();
}

void DocumentWindow::reloadPending(qint64 keepHeaderId)
{
    m_partyPanel2->hidePanel();
    m_pendingGrid->setRows(
        m_d.memberPendingRows
            ? pendingRows(m_key->text().trimmed())
            : DocumentReads::pendingHeaders(m_d.kind, pendingPartyText(), m_key->text().trimmed(),
                                            m_d.pendingByDate));
    if (keepHeaderId > 0)
        m_pendingGrid->locate(u"id"_s, QString::number(keepHeaderId));
    setShspList();
}

qint64 DocumentWindow::pendingHeaderId() const
{
    if (m_pendingGrid->currentRow() < 0)
        return 0;
    return m_pendingGrid->currentValue(u"id"_s).toLongLong();
}

QString DocumentWindow::pendingNumber() const
{
    return m_pendingGrid->currentRow() < 0 ? QString() : m_pendingGrid->currentText(numberColumn);
}

void DocumentWindow::setShspList()
{
    m_pendingPartyLabel->clear();
    const qint64 id = pendingHeaderId();
    if (id == 0) {
        m_pendingLines->clear();
    } else {
        m_pendingPartyLabel->setText(m_pendingGrid->currentText(kind().partnerNameColumn));
        m_pendingLines->setRows(pendingLineRows(id));
    }
    const bool lines = id != 0 && m_pendingLines->rowCount() > 0;
    m_buttons.value(u"btnAdd"_s)->setEnabled(lines && granted(m_d.addGoodsRight));
    for (const ExtraCommand &c : std::as_const(m_d.extraCommands)) {
        if (c.tab == PendingTab)
            m_buttons.value(c.objectName)->setEnabled(lines && granted(m_d.addGoodsRight));
    }
    m_buttons.value(u"btnTab2Modi"_s)->setEnabled(lines);
    m_buttons.value(u"btnDele"_s)->setEnabled(lines);
}

void DocumentWindow::updateCheckShdjYfje()
{
    const qint64 id = pendingHeaderId();
    if (id == 0)
        return;
    Documents::retotal(m_d.kind, id);
    reloadPending(id);
}

void DocumentWindow::btnAddClick()
{
    const qint64 id = pendingHeaderId();
    if (id != 0 && openForm(m_d.pickerForm, id))
        updateCheckShdjYfje();
}

void DocumentWindow::btnTab2ModiClick()
{
    const qint64 id = pendingHeaderId();
    if (id == 0 || m_pendingLines->currentRow() < 0)
        return;
    const QString line = m_pendingLines->currentText(u"id"_s);
    if (!openForm(lineEditorFor(*m_pendingLines), id, line.toLongLong()))
        return;
    reloadPending(id);
    m_pendingLines->locate(u"id"_s, line);
}

void DocumentWindow::btnDeleClick()
{
    const qint64 id = pendingHeaderId();
    if (id == 0 || m_pendingLines->currentRow() < 0)
        return;
    const qint64 line = m_pendingLines->currentValue(u"id"_s).toLongLong();
    // The document's last line is the document: deleting it is 删除单据,
    // with that command's right, question and log.
    const bool last = Documents::isLastPendingLine(m_d.kind, id, line);
    if (last && !granted(m_d.deleteRight)) {
        inform(DocumentTexts::deleteDocumentDenied);
        return;
    }
    if (!confirmed(last ? DocumentTexts::deleteDocument : DocumentTexts::deleteLine))
        return;
    const Documents::Pending p = Documents::deletePendingLine(
        m_d.kind, id, line,
        last ? Documents::LastLine::DeleteDocument : Documents::LastLine::KeepDocument);
    if (p.documentKept) {
        // Its other lines went meanwhile: the line is now the document.
        reloadPending(id);
        m_pendingLines->locate(u"id"_s, QString::number(line));
        btnDeleClick();
        return;
    }
    const bool gone = p.status == Documents::Pending::Status::Gone || p.headerDeleted;
    reloadPending(gone ? 0 : id);
}

void DocumentWindow::btn_DateClick()
{
    const qint64 id = pendingHeaderId();
    if (id == 0)
        return;
    std::optional<QString> saved;
    const auto opened = FormRegistry::instance().openIfBuilt(m_d.dateForm, [&](FormDialog &form) {
        if (auto *dialog = qobject_cast<DateChangeDialog *>(&form))
            dialog->setDocument(m_d.kind, id);
    });
    if (opened) {
        if (auto *dialog = qobject_cast<DateChangeDialog *>(FormRegistry::instance().form(m_d.dateForm)))
            saved = dialog->savedNumber();
    }
    // The list follows the document only when the dialog saved it.
    if (saved)
        reloadPending(id);
}

void DocumentWindow::reviewOneClick()
{
    const qint64 id = pendingHeaderId();
    if (id == 0)
        return;
    if (!m_d.reviewOneQuestion.isEmpty()) {
        if (!confirmed(m_d.reviewOneQuestion))
            return;
        try {
            checkDj(id);
        } catch (...) {
            reloadPending(id);
            throw;
        }
        reloadPending(id);
        return;
    }
    const auto opened = FormRegistry::instance().openIfBuilt(m_d.reviewForm, [&](FormDialog &form) {
        if (auto *dialog = qobject_cast<ReviewDialog *>(&form))
            dialog->setHeaderId(id);
    });
    if (opened)
        reloadPending(id);
}

void DocumentWindow::btn_ChaKanClick()
{
    const QString number = pendingNumber();
    if (number.startsWith(m_d.kind))
        setPrinPara(number, PrintSource::Stored, Report::Mode::Preview);
}

// Review all: every listed document, each its own command; a refusal is
// shown and that document stays pending while the others go on.
void DocumentWindow::btn_CheckClick()
{
    if (m_pendingGrid->shownRowCount() == 0)
        return;
    if (!confirmed(DocumentTexts::reviewAll))
        return;
    QList<qint64> ids;
    for (int row : m_pendingGrid->shownRows())
        ids << m_pendingGrid->value(row, u"id"_s).toLongLong();
    QString collected;
    try {
        for (qint64 id : std::as_const(ids)) {
            if (m_d.collectReviewRefusals) {
                const Ledger::Check check = Ledger::checkReview(m_d.kind, id);
                if (check.refused()) {
                    collected += check.refusal;
                    continue;
                }
            }
            checkDj(id);
        }
    } catch (...) {
        reloadPending(0);
        throw;
    }
    reloadPending(0);
    if (!collected.isEmpty())
        inform(collected);
}

void DocumentWindow::btn_DeleClick()
{
    const qint64 id = pendingHeaderId();
    if (id != 0 && confirmed(DocumentTexts::deleteDocument))
        Documents::deletePendingDocument(m_d.kind, id);
    reloadPending(0);
}

void DocumentWindow::btn_PrinClick()
{
    if (m_pendingGrid->shownRowCount() > 0)
        ListPrint::preview(m_d.pendingTemplate, *m_pendingGrid, m_d.pendingDataset, {}, this);
}

void DocumentWindow::btn_ExportClick()
{
    if (m_pendingGrid->rowCount() > 0)
        m_pendingGrid->exportWithDialog();
}

void DocumentWindow::btn_ExitClick()
{
    close();
}

// ---- The second party panel -----------------------------------------------------

void DocumentWindow::secondPanelAll()
{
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
    if (m_page->currentIndex() == PendingTab)
        btnSearch2Click();
    else if (m_page->currentIndex() == QueryTab)
        btnSearch1Click();
}

// ---- Query tab ---------------------------------------------------------------------

QString DocumentWindow::queryPartyText() const
{
    return partyFilter(m_queryParty->text(), m_d);
}

DataGrid *DocumentWindow::viewGrid(int view) const
{
    return m_grids.value(m_d.views.at(view).grid.name);
}

DataGrid *DocumentWindow::lowerGrid(int view) const
{
    const QueryView &v = m_d.views.at(view);
    return v.lowerGrid.name.isEmpty() ? nullptr : m_grids.value(v.lowerGrid.name);
}

void DocumentWindow::setView(int index)
{
    if (index < 0 || index >= m_d.views.size())
        return;
    m_view = index;
    if (m_queryKeyLabel && !m_d.views.at(index).keyCaption.isEmpty())
        m_queryKeyLabel->setText(m_d.views.at(index).keyCaption);
    m_viewRadios.at(index)->setChecked(true);
    m_views->setCurrentIndex(index);
    btnSearch1Click();
}

void DocumentWindow::btnSearch1Click()
{
    m_partyPanel2->hidePanel();
    for (QLabel *l : std::as_const(m_lowerLabels)) {
        if (l)
            l->clear();
    }
    const QueryView &v = m_d.views.at(m_view);
    DataGrid *g = viewGrid(m_view);
    // Every query starts unfiltered; a filter the user sets afterwards lasts
    // until the next query.
    g->clearFilter();
    if (m_queryDepartment || m_d.memberQueryRows) {
        g->setRows(queryRows(v, queryFilter()));
        if (v.source == QueryView::Source::Documents)
            setDjDetailList();
        else if (v.source == QueryView::Source::Summary)
            setGoodsList();
        if (m_page->currentIndex() == QueryTab)
            g->view()->setFocus();
        return;
    }
    DocumentReads::Range range{m_from->dateText(), m_to->dateText(), queryPartyText()};
    range.partyMatchesNumber = m_d.queryMatchesNumber;
    range.unpaidAsEntered = m_d.queryUnpaidAsEntered;
    switch (v.source) {
    case QueryView::Source::Documents:
        g->setRows(DocumentReads::reviewedDocuments(m_d.kind, range));
        setDjDetailList();
        break;
    case QueryView::Source::Summary:
        range.summaryByCode = m_d.summaryByCode;
        g->setRows(DocumentReads::goodsSummary(m_d.kind, range));
        setGoodsList();
        break;
    case QueryView::Source::Detail:
        range.ledgerByDate = m_d.detailByDate;
        g->setRows(DocumentReads::ledgerRows(m_d.kind, m_d.detailFlags, range));
        break;
    }
    if (m_page->currentIndex() == QueryTab)
        g->view()->setFocus();
}

void DocumentWindow::setDjDetailList()
{
    for (int i = 0; i < m_d.views.size(); ++i) {
        if (m_d.views.at(i).source != QueryView::Source::Documents)
            continue;
        DataGrid *upper = viewGrid(i);
        DataGrid *lower = lowerGrid(i);
        if (!lower)
            continue;
        if (m_lowerLabels.at(i))
            m_lowerLabels.at(i)->clear();
        if (upper->currentRow() < 0) {
            lower->clear();
            continue;
        }
        const QString number = upper->currentText(u"djh"_s);
        if (m_lowerLabels.at(i))
            m_lowerLabels.at(i)->setText(number + m_d.views.at(i).lowerLabelSeparator
                                          + upper->currentText(kind().partnerNameColumn));
        lower->setRows(m_d.views.at(i).lowerShowsLines ? documentLineRows(number)
                                                        : DocumentReads::documentLedgerRows(number));
    }
}

void DocumentWindow::setGoodsList()
{
    for (int i = 0; i < m_d.views.size(); ++i) {
        if (m_d.views.at(i).source != QueryView::Source::Summary)
            continue;
        DataGrid *upper = viewGrid(i);
        DataGrid *lower = lowerGrid(i);
        if (!lower)
            continue;
        if (upper->currentRow() < 0) {
            lower->clear();
            if (m_lowerLabels.at(i))
                m_lowerLabels.at(i)->clear();
            continue;
        }
        if (m_queryDepartment) {
            if (m_lowerLabels.at(i))
                m_lowerLabels.at(i)->setText(upper->currentText(kind().partnerNameColumn) + u"--"_s
                                              + upper->currentText(u"g_name"_s));
            lower->setRows(summaryLowerRows(queryFilter(), *upper));
            continue;
        }
        if (m_lowerLabels.at(i))
            m_lowerLabels.at(i)->setText(upper->currentText(u"g_name"_s));
        DocumentReads::Range range{m_from->dateText(), m_to->dateText(), queryPartyText()};
        range.partyMatchesNumber = m_d.queryMatchesNumber;
        lower->setRows(DocumentReads::ledgerRows(m_d.kind, m_d.summaryFlags, range,
                                                 upper->currentText(u"g_sn"_s)));
    }
}

void DocumentWindow::btn_Chakan3Click()
{
    const QueryView &v = m_d.views.at(m_view);
    QString number;
    switch (v.source) {
    case QueryView::Source::Documents:
        if (viewGrid(m_view)->currentRow() >= 0)
            number = viewGrid(m_view)->currentText(u"djh"_s);
        break;
    case QueryView::Source::Summary:
        if (DataGrid *lower = lowerGrid(m_view); lower && lower->currentRow() >= 0)
            number = lower->currentText(numberColumn);
        break;
    case QueryView::Source::Detail:
        if (viewGrid(m_view)->currentRow() >= 0)
            number = viewGrid(m_view)->currentText(numberColumn);
        break;
    }
    // Rows of other kinds (the returns among a goods' rows) are not shown.
    if (number.startsWith(m_d.kind))
        setPrinPara(number, PrintSource::Stored, Report::Mode::Preview);
}

void DocumentWindow::btn_Prin3Click()
{
    const QueryView &v = m_d.views.at(m_view);
    DataGrid *g = viewGrid(m_view);
    if (v.printNeedsRows && g->shownRowCount() == 0)
        return;
    QMap<QString, QString> variables{{u"date1"_s, m_from->dateText()}, {u"date2"_s, m_to->dateText()}};
    if (!v.printTitlePartyDefault.isEmpty()) {
        const QString party = m_queryParty->text().trimmed();
        variables.insert(u"bTitle"_s, (party.isEmpty() ? v.printTitlePartyDefault : party) + v.printTitle);
    } else if (!v.printTitle.isEmpty()) {
        variables.insert(u"bTitle"_s, v.printTitle);
    }
    ListPrint::preview(v.printTemplate, *g, v.printDataset, variables, this);
}

void DocumentWindow::btn_Export3Click()
{
    DataGrid *g = viewGrid(m_view);
    if (g->rowCount() > 0)
        g->exportWithDialog();
}

void DocumentWindow::btn_UnChkClick()
{
    if (m_d.views.at(m_view).source != QueryView::Source::Documents) {
        inform(DocumentTexts::cancelOnlyInDocuments);
        return;
    }
    DataGrid *g = viewGrid(m_view);
    if (g->currentRow() < 0)
        return;
    const QString number = g->currentText(u"djh"_s);
    const Ledger::Check check = Ledger::checkCancelReview(number);
    if (check.refused()) {
        inform(check.refusal);
        return;
    }
    const std::optional<Ledger::Answers> answers = ask(check);
    if (!answers)
        return;
    const Ledger::Outcome outcome = Ledger::cancelReview(number, *answers);
    if (outcome.refused()) {
        inform(outcome.refusal);
        return;
    }
    btnSearch1Click();
}

// The whole-document return: the number waits in returnDocNumber until the
// return window opens (the main window does not clear it when a modal
// window closes).
void DocumentWindow::btnWholeReturnClick()
{
    if (m_d.views.at(m_view).source != QueryView::Source::Documents) {
        inform(DocumentTexts::returnOnlyInDocuments);
        return;
    }
    DataGrid *g = viewGrid(m_view);
    if (g->currentRow() < 0)
        return;
    Session::handOver().returnDocNumber = g->currentText(u"djh"_s);
    close();
}
