// The entry tab of the document window (entrytab.h) and the window's entry
// methods that forward to it; the frame, panels and hooks are documentwindow.cpp's,
// the commands on the lines entrylines.cpp's.
#include "entrytab.h"

#include "barcodehandles.h"
#include "clock.h"
#include "combos.h"
#include "datagrid.h"
#include "db/numbers.h"
#include "documentframe.h"
#include "documentwindow.h"
#include "edits.h"
#include "goodspicker.h"
#include "ledger/documentreads.h"
#include "ledger/kinds.h"
#include "services/goods.h"
#include "services/numbering.h"
#include "services/session.h"
#include "services/text.h"
#include "skins.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Frames {

using namespace DocumentFrame;

// The constructor builds no widgets. build() must run first, because every other method reaches
// the widgets through the pointers that build() sets.
EntryTab::EntryTab(DocumentWindow &window, const DocumentDescriptor &descriptor)
    : m_w(window), m_d(descriptor)
{
}

// Builds the page in this order: header, command row, grid, note and amounts, then the floating
// barcode panel. The buttons and print items go into the window's m_buttons and m_actions, so
// runCommand, commandEnabled and start()/setButtons() can find them by objectName.
QWidget *EntryTab::build()
{
    m_page = new QWidget;
    m_page->setObjectName(u"cxTab1"_s);

    // Header: number, party, date.
    m_numberLabel = new QLabel;
    m_numberLabel->setObjectName(m_d.numberLabel);
    m_numberLabel->setStyleSheet(u"font-weight: bold;"_s);
    Skins::setTone(m_numberLabel, Skins::Tone::Warning);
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
    // With a department combo the party box and its button stay hidden, and the party code follows
    // the combo instead of the box.
    if (!m_d.departmentCombo.isEmpty()) {
        m_department = new QComboBox;
        m_department->setObjectName(m_d.departmentCombo);
        m_department->setMinimumWidth(160);
        header->addWidget(m_department);
        m_partyBox->hide();
        m_partyButton->hide();
        connect(m_department, &QComboBox::currentIndexChanged, this, [this](int index) {
            // Index -1, a cleared selection, gives an empty party code, so partyEmpty and the save
            // see no party.
            m_partyCode = index < 0 ? QString() : Combos::getComboCode(m_department, index);
        });
        // The item whose code is "-1" is the add item, not a department. Choosing a real
        // department sends the focus on to the entry; choosing the add item runs the member's
        // departmentAdd instead.
        connect(m_department, &QComboBox::activated, this, [this](int index) {
            if (Combos::getComboCode(m_department, index) != u"-1"_s) {
                focusEntry();
                return;
            }
            // The selection is cleared before departmentAdd runs. If the member's list refills
            // nothing, the combo stays empty rather than resting on the add item.
            m_department->setCurrentIndex(-1);
            m_w.command([&] { m_w.departmentAdd(); });
            // departmentAdd may refill the combo and select a code through fillDepartments. Only a
            // real department reached that way moves the focus; the add item left selected is
            // cleared again.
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
        commands->addWidget(m_w.makeButton(u"btnAddOld"_s, m_d.addOldCaption, &DocumentWindow::btnAddOldClick));
    if (!m_d.addNewCaption.isEmpty())
        commands->addWidget(m_w.makeButton(u"btnAddNew"_s, m_d.addNewCaption, &DocumentWindow::btnAddNewClick));
    // Modify and delete are always built, unlike the optional add and import buttons. start() and
    // setButtons() look them up by name without a null check.
    commands->addWidget(m_w.makeButton(u"btnModi"_s, u"修改"_s, &DocumentWindow::btnModiClick));
    commands->addWidget(m_w.makeButton(u"btnDel"_s, u"删除"_s, &DocumentWindow::btnDelClick));
    if (!m_d.importCaption.isEmpty()) {
        QAbstractButton *import =
            m_w.makeButton(u"btnImport"_s, m_d.importCaption, &DocumentWindow::btnImportClick);
        import->setToolTip(m_d.importHint);
        commands->addWidget(import);
    }
    // The member's extra commands join the row before endLineCommandsAtEntry walks it, so they
    // also end with the focus at the entry. The print button is added after the walk and is not
    // connected.
    m_w.addExtraCommands(commands, DocumentWindow::EntryTab);
    endLineCommandsAtEntry(commands);
    // Print is a tool button whose menu opens at once. Its two items are registered as actions so
    // they can be run by the names "btnPrin_W" and "btnPrin_X".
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
    m_w.m_buttons.insert(u"btnPrin"_s, print);
    m_w.m_actions.insert(u"btnPrin_W"_s, printItem);
    m_w.m_actions.insert(u"btnPrin_X"_s, previewItem);
    // Both items do nothing without lines. Only the print with dialog re-runs setButtons
    // afterwards.
    connect(printItem, &QAction::triggered, this, [this] {
        m_w.command([&] {
            if (!hasLines())
                return;
            m_w.setPrinPara(m_number, DocumentWindow::PrintSource::Entry, Report::Mode::PrintWithDialog);
            setButtons();
        });
    });
    connect(previewItem, &QAction::triggered, this, [this] {
        m_w.command([&] {
            if (hasLines())
                m_w.setPrinPara(m_number, DocumentWindow::PrintSource::Entry, Report::Mode::Preview);
        });
    });
    commands->addWidget(print);
    commands->addStretch();

    // Unless the grid is plain, a double click and Enter (linesKeyPressed, through the view's
    // event filter) both go through runFrameCommand("btnModi"), the same path as the button.
    m_grid = m_w.makeGrid(m_d.entryGrid);
    if (!m_d.entryGridPlain)
        connect(m_grid, &DataGrid::rowDoubleClicked, this, [this] { m_w.runFrameCommand(u"btnModi"_s); });
    m_grid->view()->installEventFilter(this);
    // A plain grid gets no popup. The barcode toggle exists only when there is both a popup and a
    // barcode panel, so m_barcodeToggle can stay null and setBarcodePanelShown checks it.
    QMenu *popup = m_d.entryGridPlain ? nullptr : m_w.makePopup(m_d.entryPopupName, m_d.entryPopup, m_grid);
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
    // With countTotals the paid box shows the counted quantity from updateBottomJe, so it is not
    // editable.
    m_paid->setReadOnly(m_d.countTotals);
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(label(DocumentTexts::noteCaption));
    noteRow->addWidget(m_note, 1);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_dueLabel);
    // The currency flag starts hidden. setButtons finds it by name and shows it only while there
    // are lines and the due box is visible.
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
    // The row that addButton fills with the member's own entry buttons. It sits after the amounts
    // and before the stretch and the save and exit buttons.
    m_buttons = new QHBoxLayout;
    amountRow->addLayout(m_buttons);
    amountRow->addStretch();
    amountRow->addWidget(m_w.makeButton(u"btnOK"_s, u"保存(F5)"_s, &DocumentWindow::btnOKClick));
    amountRow->addWidget(m_w.makeButton(u"btnCancel"_s, u"退出(Esc)"_s, &DocumentWindow::btnCancelClick));

    auto *layout = new QVBoxLayout(m_page);
    if (!m_d.entryTitle.isEmpty()) {
        QLabel *title = label(m_d.entryTitle);
        title->setObjectName(u"lTitle"_s);
        title->setStyleSheet(u"font-size: 16pt; font-weight: bold;"_s);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
    }
    layout->addLayout(header);
    layout->addLayout(commands);
    layout->addWidget(m_grid, 1);
    layout->addLayout(noteRow);
    layout->addLayout(amountRow);

    // The barcode panel floats over the lines.
    m_barcodePanel = new QFrame(m_page);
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
    // adjustSize gives the panel its own size now. placeBarcodePanel clamps with that size before
    // any layout has run.
    m_barcodePanel->adjustSize();
    m_barcodePanel->setVisible(m_d.barcodePanel);
    // The tab gets its final size only as the window first shows: the panel
    // is placed whenever the tab's size changes.
    m_page->installEventFilter(this);
    connect(close, &QToolButton::clicked, this, [this] { setBarcodePanelShown(false); });
    // Each scan runs through command(), so a refusal from the store is shown and the box stays
    // usable for the next scan.
    connect(m_barcode, &QLineEdit::returnPressed, this, [this] { m_w.command([&] { tSptmEnter(); }); });

    // The three date signals map to change (the future-date question), close of the popup, and
    // leaving the box (the renumbering).
    connect(m_date, &DateEdit::changed, this, [this] { m_w.command([&] { dateCgChange(); }); });
    connect(m_date, &DateEdit::closedUp, this, [this] { m_w.command([&] { dateCgCloseUp(); }); });
    connect(m_date, &DateEdit::left, this, [this] { m_w.command([&] { dateCgExit(); }); });
    return m_page;
}

void EntryTab::addButton(QAbstractButton *button)
{
    // Valid only after build() has created the row.
    m_buttons->addWidget(button);
}

// ---- Opening ---------------------------------------------------------------------

void EntryTab::reset()
{
    // The save disables OK. This turns it back on and clears the future-date answer and both
    // amounts for a fresh entry.
    m_w.m_buttons.value(u"btnOK"_s)->setEnabled(true);
    m_futureDateState = 0;
    m_paid->setValue(0);
    m_due->setValue(0);
}

void EntryTab::open()
{
    const Session::State &s = Session::state();
    const Ledger::Kind &k = m_w.kind();
    // start() sets the party, note and barcode focus. The date must be settled before the number
    // below is taken from it.
    start();

    // setWithTime follows the session's time-stamp parameter; the fixed width leaves room for the
    // time part.
    if (m_d.dateWithTime) {
        m_date->setWithTime(Session::isTrue(s.paramSaleTimeStamp));
        m_date->setFixedWidth(140);
    }
    // The number of the date shown, and the lines the operator left under it.
    if (m_d.numberForDocumentDate) {
        // The last document's date stays only when another window opened this one.
        if (s.paramDocDateSource != u"1"_s || m_w.openedFromMenu())
            setDateNow();
    } else {
        // Kinds numbered by another rule always start from the current date.
        setDateNow();
    }
    // The flag only concerns this one opening, so it is cleared as soon as the date has been
    // chosen.
    m_w.setOpenedFromMenu(false);
    // The next free number of the date shown, counted over the saved headers. openGridViewData
    // then shows any lines this operator left under that number, so they come back.
    openGridViewData(Numbering::getNewDjNoForDate(k.header, numberColumn, k.code, date()));
    updateBottomJe();

    if (m_settlement) {
        Combos::fillItems(m_settlement, Goods::fillSettlementCombo(m_d.settlementWord));
        // The saved index falls back to the first item when it is out of range. A parameter of 5
        // with three settlement items selects index 0, and so does a non-numeric one, since toInt
        // returns 0 for it.
        const int index = s.paramDefaultSettlement.toInt();
        m_settlement->setCurrentIndex(index >= 0 && index < m_settlement->count() ? index : 0);
    }
}

void EntryTab::start()
{
    // The line commands and print stay hidden until lines exist; updateBottomJe's setButtons shows
    // them again.
    m_w.m_buttons.value(u"btnModi"_s)->hide();
    m_w.m_buttons.value(u"btnDel"_s)->hide();
    m_w.m_buttons.value(u"btnPrin"_s)->hide();
    // The member hook supplies the starting party. With a department combo, setParty also refills
    // the combo and selects that code.
    const auto [code, name] = m_w.defaultParty();
    setParty(code, name);
    m_note->clear();
    if (m_d.barcodePanel) {
        setBarcodePanelShown(true);
        m_barcode->clear();
        m_barcode->setFocus();
    }
}

void EntryTab::setDateNow()
{
    // Clock::now when the edit carries a time, Clock::today when it holds a date only.
    if (m_date->withTime())
        m_date->setValue(Clock::now());
    else
        m_date->setValue(Clock::today());
}

void EntryTab::applyPriceRight(bool shown)
{
    // With countTotals the boxes hold quantities, not prices, so they show even without the price
    // right.
    for (QWidget *w : {static_cast<QWidget *>(m_due), static_cast<QWidget *>(m_dueLabel),
                       static_cast<QWidget *>(m_paid), static_cast<QWidget *>(m_paidLabel)})
        w->setVisible(shown || m_d.countTotals);
    // A single-total kind never shows the due box, whatever the price right.
    if (m_d.singleTotal) {
        m_due->hide();
        m_dueLabel->hide();
    }
}

bool EntryTab::eventFilter(QObject *watched, QEvent *event)
{
    // Three groups are filtered here: the page (resize), the grid view (Enter), and the two handle
    // images (drag).
    if (watched == m_page) {
        if (event->type() == QEvent::Resize)
            placeBarcodePanel();
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_grid->view()) {
        if (event->type() == QEvent::KeyPress && linesKeyPressed(static_cast<QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_barcodeImage && watched != m_moveImage)
        return QObject::eventFilter(watched, event);
    // Either image drags the panel, as a window is dragged by its caption.
    switch (event->type()) {
    // Only the left button starts a drag. It records the mouse position on screen and the panel's
    // position, the base of every later move.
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
            // New place is the start place plus the mouse's travel. A panel at (16,388) pressed at
            // (500,600) and dragged to (520,580) moves to (36,368), then placeBarcodePanel clamps
            // it. m_barcodeMoved keeps this place through later resizes.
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
    return QObject::eventFilter(watched, event);
}

QPoint EntryTab::barcodePanelPlace() const
{
    // x is always 16. For a window up to 650 high y is 388; otherwise it is 150 above the tab's
    // bottom, so a tab 700 high gives 550.
    return {16, m_w.height() <= 650 ? 388 : m_page->height() - 150};
}

// The panel stays where the user dragged it, else at its place for the
// window's height; either way whole inside the entry tab, so that it can
// always be seen and caught again.
void EntryTab::placeBarcodePanel()
{
    if (!m_barcodePanel)
        return;
    // qMax(0, ...) keeps the upper bound from going below zero. A panel wider or taller than the
    // tab sits at 0 on that axis instead of giving qBound a range whose maximum is under its
    // minimum.
    QPoint at = m_barcodeMoved ? m_barcodePanel->pos() : barcodePanelPlace();
    at.setX(qBound(0, at.x(), qMax(0, m_page->width() - m_barcodePanel->width())));
    at.setY(qBound(0, at.y(), qMax(0, m_page->height() - m_barcodePanel->height())));
    m_barcodePanel->move(at);
}

// After a choice the hands go on scanning or entering lines: a focus left
// to Qt (the hidden list's next widget) would be a command button, which
// the scanner's Enter would press.
void EntryTab::focusEntry()
{
    // It does nothing on the pending or query tab, so commands run from there keep their own
    // focus.
    if (m_w.page()->currentIndex() != DocumentWindow::EntryTab)
        return;
    if (m_d.barcodePanel && !m_barcodePanel->isHidden())
        m_barcode->setFocus(Qt::OtherFocusReason);
    else
        m_grid->view()->setFocus(Qt::OtherFocusReason);
}

// ---- The party -------------------------------------------------------------------

QString EntryTab::date() const
{
    return m_date->dateText();
}

void EntryTab::setParty(const QString &code, const QString &name)
{
    // The code is set first. With a department combo, fillDepartments then overwrites it with the
    // code actually selected, or with "" when none could be.
    m_partyCode = code;
    m_partyBox->setText(name);
    if (m_department)
        fillDepartments(code);
}

bool EntryTab::partyEmpty() const
{
    // The check reads whichever control holds the party: the combo's text or the box's text.
    return m_department ? m_department->currentText().trimmed().isEmpty()
                        : m_partyBox->text().trimmed().isEmpty();
}

void EntryTab::fillDepartments(const QString &code)
{
    if (!m_department)
        return;
    // Signals are blocked so the refill does not fire the currentIndexChanged handler. The party
    // code is set explicitly at the end instead.
    const QSignalBlocker blocker(m_department);
    Combos::fillCodeComboWhere(m_department, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"id"_s,
                               u"where 1=1"_s, m_d.departmentAddText);
    // Start at the first item; a matching code replaces it and the last match wins. An empty code
    // keeps the first item.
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

// ---- The lines and amounts -------------------------------------------------------

void EntryTab::openGridViewData(const QString &number)
{
    // The number is stored and shown before the rows load. The rows come from the member hook,
    // which defaults to the store's lines of this operator under that number.
    m_number = number;
    m_numberLabel->setText(number);
    m_grid->setRows(m_w.entryLineRows(number));
}

void EntryTab::reloadEntry()
{
    // The current line's id is remembered and found again after the reload. It is invalid when the
    // grid had no current row, and then no locate is done.
    const QVariant line = m_grid->currentValue(u"id"_s);
    openGridViewData(m_number);
    if (line.isValid())
        m_grid->locate(u"id"_s, line.toString());
}

void EntryTab::followForm(const QString &formKey)
{
    // A picker that moved the lines to a fresh number reports it. keptForm may return null, and
    // the entry then stays under its number.
    auto *picker = keptForm<GoodsPicker>(formKey);
    if (picker && !picker->result().number.isEmpty())
        m_number = picker->result().number;
    reloadEntry();
    updateBottomJe();
}

bool EntryTab::hasLines() const
{
    // This reflects the grid as last loaded, not the store directly; every line command reloads
    // the grid before it is read.
    return m_grid->rowCount() > 0;
}

void EntryTab::setButtons()
{
    const bool lines = hasLines();
    m_w.m_buttons.value(u"btnModi"_s)->setVisible(lines);
    m_w.m_buttons.value(u"btnDel"_s)->setVisible(lines);
    // Print shows only with lines, and only when the session does not forbid printing before the
    // save.
    m_w.m_buttons.value(u"btnPrin"_s)->setVisible(
        lines && !Session::isTrue(Session::state().paramNoPrintBeforeSave));
    if (!m_d.dueFlag.isEmpty())
        m_w.findChild<QLabel *>(m_d.dueFlag)->setVisible(lines && !m_due->isHidden());
    // For these kinds the party cannot change once lines exist. The party button never shows for a
    // department kind.
    if (m_d.partyLocksWithLines) {
        m_partyBox->setEnabled(!lines);
        m_partyButton->setVisible(!lines && !m_department);
        if (m_department)
            m_department->setEnabled(!lines);
    }
}

void EntryTab::updateBottomJe()
{
    setButtons();
    const Ledger::Kind &k = m_w.kind();
    // The totals come from the store for this operator's lines under the number, not from summing
    // the grid.
    const Documents::Totals totals = Documents::entryTotals(m_d.kind, m_number);
    if (m_d.countTotals) {
        // Book and counted quantity of the operator's lines.
        m_due->setValue(totals.book);
        m_paid->setValue(totals.qty);
        return;
    }
    m_due->setValue(totals.due);
    const Session::State &s = Session::state();
    // Purchase kinds use the purchase parameter and sale kinds the sale one; other kinds always
    // count as "0".
    const QString paidDefault = k.paidDefault == Ledger::PaidDefault::Purchase ? s.paramPurchasePaidDefault
        : k.paidDefault == Ledger::PaidDefault::Sale                          ? s.paramSalePaidDefault
                                                                               : u"0"_s;
    // "1": the amount paid stays for the user to type.
    if (paidDefault == u"0"_s)
        m_paid->setValue(totals.due);
}

void EntryTab::discard()
{
    // Removes the operator's lines under the current number. The grid is not reloaded here.
    Documents::discardEntry(m_d.kind, m_number);
}

QMap<QString, QString> EntryTab::printVariables() const
{
    const Session::State &s = Session::state();
    const Ledger::Kind &k = m_w.kind();
    QMap<QString, QString> v;
    v[u"comName"_s] = s.companyName;
    v[u"comTele"_s] = s.companyTele;
    v[u"comAddress"_s] = s.companyAddress;
    v[u"jhDate"_s] = m_date->valueText();
    v[u"Note"_s] = m_note->text();
    // The reviewer and review date stay blank for a document that is not yet saved.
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
            // A value stays empty when no partner row was found or the record lacks that column.
            v[p + name] = party.isEmpty() || party.columnIndex(column + field) < 0
                ? QString()
                : party[0].text(column + field);
        }
    }
    // Amounts print only for kinds that have a due column. They are rounded to the money decimals,
    // and the capitals are made from two-decimal text.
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

// ---- The barcode panel -----------------------------------------------------------

void EntryTab::setBarcodePanelShown(bool shown)
{
    // A no-op for kinds without a barcode panel.
    if (!m_d.barcodePanel)
        return;
    m_barcodePanel->setVisible(shown);
    // raise keeps the panel above the grid, which is laid out after it was created.
    if (shown)
        m_barcodePanel->raise();
    if (m_barcodeToggle)
        m_barcodeToggle->setText(shown ? DocumentTexts::hideBarcode : DocumentTexts::showBarcode);
}

void EntryTab::tSptmEnter()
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
    const std::optional<Documents::LineInput> line = m_w.barcodeLine(text);
    if (!line) {
        inform(DocumentTexts::noBarcode);
        keepSelected();
        return;
    }
    if (!m_w.acceptBarcodeLine(*line)) {
        keepSelected();
        return;
    }
    // For renumberForDate kinds the add may move the entry's lines to the number of the date's
    // day. The entry follows whatever number comes back.
    const Documents::Added added =
        m_d.renumberForDate ? Documents::addEntryLinesOnDate(m_d.kind, m_number, date(), {*line})
                            : Documents::addEntryLines(m_d.kind, m_number, date(), {*line});
    openGridViewData(added.number);
    // The last row is selected so the cursor rests on the end of the list once the scanned line is
    // added.
    m_grid->setCurrentRow(m_grid->rowCount() - 1);
    updateBottomJe();
    // The box empties only after a successful add, ready for the next code.
    m_barcode->clear();
}

// ---- The date --------------------------------------------------------------------

// A date after today is asked about once per choice; leaving the box takes
// the number of the date's day.
void EntryTab::dateCgChange()
{
    // m_futureDateState is 0 when not yet asked, 1 when refused and 2 when accepted. Once
    // answered, further changes in the same choice ask nothing until close-up or leaving resets it
    // to 0.
    if (!m_d.dateQuestion || m_futureDateState == 1 || m_futureDateState == 2)
        return;
    const QString chosen = date();
    const QString today = Clock::todayText();
    // The dates are compared as text. That orders them correctly only when both are in the same
    // zero-padded year-first form.
    if (chosen <= today)
        return;
    if (confirmed(DocumentTexts::futureDate.arg(chosen, today))) {
        m_futureDateState = 2;
    } else {
        // Setting today may fire changed again. That nested call finds a date that is not after
        // today and returns, so nothing is asked twice.
        m_date->setValue(Clock::today());
        m_futureDateState = 1;
    }
}

void EntryTab::dateCgCloseUp()
{
    if (!m_d.dateQuestion)
        return;
    // A refused future date is put back to today once more. This covers a date picked again in the
    // popup after the refusal.
    if (m_futureDateState == 1)
        m_date->setValue(Clock::today());
    m_futureDateState = 0;
}

void EntryTab::dateCgExit()
{
    if (!m_d.dateQuestion)
        return;
    if (m_futureDateState == 1)
        m_date->setValue(Clock::today());
    m_futureDateState = 0;
    // A failure leaves the entry under its number, unannounced: the save
    // and the line adds renumber again.
    try {
        // The entry takes the number of the new date's day; the grid reloads only when the number
        // really changed.
        const QString number = Documents::renumberEntry(m_d.kind, m_number, date());
        if (number != m_number)
            openGridViewData(number);
    } catch (...) {
    }
}

// ---- The save --------------------------------------------------------------------

// The save, in this order: the checks, the question, then one transaction
// that gives the entry the number of its date and writes the header (and
// the member's step after it); a review on save is a second command after
// the save committed, so that a refused review leaves the document pending.
void EntryTab::btnOKClick()
{
    // The checks run first, then the questions. Nothing is written until every one has passed.
    if (!hasLines()) {
        inform(DocumentTexts::noLines);
        return;
    }
    const QString refusal = m_w.partyCheck();
    if (!refusal.isEmpty()) {
        inform(refusal);
        return;
    }
    const QString question = m_w.partyQuestion();
    if (!question.isEmpty() && !confirmed(question))
        return;
    // The review-on-save setting picks which confirmation is asked.
    const bool review = reviewOnSave();
    if (!confirmed(review ? m_d.reviewOnSaveQuestion : m_d.pendingSaveQuestion))
        return;
    QAbstractButton *ok = m_w.m_buttons.value(u"btnOK"_s);
    // The repaint shows the disabled button during the synchronous save. It is enabled again by
    // reset() on the next opening, or in the catch below.
    ok->setEnabled(false);
    ok->repaint();

    const Session::State &s = Session::state();
    // Only kinds that round on save, and only with the session's rounding on, round the paid
    // amount to the total decimals before the header is built.
    if (m_d.roundPaidOnSave && Session::isTrue(s.paramRoundTotals))
        m_paid->setValue(Db::round(m_paid->value(), s.paramTotalDecimals.toInt()));
    Documents::HeaderInput header;
    header.date = m_date->valueText();
    header.partner = m_partyCode;
    // A single-total kind hides the due box, so the header's due is taken from the paid amount.
    header.due = m_d.singleTotal ? m_paid->value() : m_due->value();
    header.paid = m_paid->value();
    // Without a settlement combo the header always gets settlement 1.
    header.settlement = m_settlement ? m_settlement->currentIndex() : 1;
    header.note = m_note->text().trimmed();

    Documents::Saved saved;
    try {
        // saveEntryOnDate picks the number the lines are saved under and hands it to the member's
        // save. The lines may move to a fresh number first.
        if (m_d.renumberForDate) {
            saved = Documents::saveEntryOnDate(m_d.kind, m_number, date(),
                                               [&](const QString &number) {
                                                   return m_w.saveEntry(number, header, review);
                                               });
        } else {
            saved = m_w.saveEntry(m_number, header, review);
        }
    } catch (...) {
        // Nothing was written: the entry stays as it was, amounts as typed,
        // for another try.
        ok->setEnabled(true);
        reloadEntry();
        setButtons();
        throw;
    }
    // The review is its own command after the save committed, so a refused review leaves the
    // document saved and pending.
    if (review)
        m_w.command([&] { m_w.checkDj(saved.headerId); });
    // Printing on save needs both the kind's flag and the session setting, and it prints the
    // stored document by its saved number.
    if (m_d.printOnSave && Session::isTrue(s.paramPrintOnSave))
        m_w.command([&] {
            m_w.setPrinPara(saved.number, DocumentWindow::PrintSource::Stored, Report::Mode::Print);
        });
    // The opening routine starts the next entry: a new number, the default party, zero amounts,
    // and OK enabled again.
    m_w.formActivate();
}

} // namespace Frames

// ---- The window's entry methods, forwarded to the tab ----------------------------

QString DocumentWindow::entryNumber() const
{
    // Each window method below simply calls the entry tab. They all dereference m_entry, so the
    // tab must exist when any of them runs.
    return m_entry->number();
}

QString DocumentWindow::entryDate() const
{
    return m_entry->date();
}

QString DocumentWindow::partyCode() const
{
    return m_entry->partyCode();
}

void DocumentWindow::setParty(const QString &code, const QString &name)
{
    m_entry->setParty(code, name);
}

void DocumentWindow::openGridViewData(const QString &number)
{
    m_entry->openGridViewData(number);
}

void DocumentWindow::updateBottomJe()
{
    m_entry->updateBottomJe();
}

void DocumentWindow::setButtons()
{
    m_entry->setButtons();
}

bool DocumentWindow::hasEntryLines() const
{
    return m_entry->hasLines();
}

void DocumentWindow::btnAddOldClick()
{
    m_entry->btnAddOldClick();
}

void DocumentWindow::btnAddNewClick()
{
    m_entry->btnAddNewClick();
}

void DocumentWindow::btnModiClick()
{
    m_entry->btnModiClick();
}

void DocumentWindow::btnDelClick()
{
    m_entry->btnDelClick();
}

void DocumentWindow::btnImportClick()
{
    m_entry->btnImportClick();
}

void DocumentWindow::btnOKClick()
{
    m_entry->btnOKClick();
}

void DocumentWindow::dateCgChange()
{
    m_entry->dateCgChange();
}

void DocumentWindow::dateCgCloseUp()
{
    m_entry->dateCgCloseUp();
}

void DocumentWindow::dateCgExit()
{
    m_entry->dateCgExit();
}

void DocumentWindow::tSptmEnter()
{
    m_entry->tSptmEnter();
}

void DocumentWindow::setBarcodePanelShown(bool shown)
{
    m_entry->setBarcodePanelShown(shown);
}

QFrame *DocumentWindow::barcodePanel() const
{
    return m_entry->barcodePanel();
}

MoneyEdit *DocumentWindow::paidEdit() const
{
    return m_entry->paidEdit();
}

MoneyEdit *DocumentWindow::dueEdit() const
{
    return m_entry->dueEdit();
}

DateEdit *DocumentWindow::dateEdit() const
{
    return m_entry->dateEdit();
}

void DocumentWindow::focusEntry()
{
    m_entry->focusEntry();
}

QPoint DocumentWindow::barcodePanelPlace() const
{
    return m_entry->barcodePanelPlace();
}
