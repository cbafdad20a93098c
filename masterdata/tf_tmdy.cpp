/*
 * This file builds the barcode label window on top of RecordList from a descriptor. The grid lists
 * Labels::queue(), modify opens a one-field count editor, delete removes by goods code, and two
 * custom actions preview and design the label sheet. Above the grid, a code box, a lookup panel of
 * offered goods and a count box feed addToQueue. addToQueue checks the entry with
 * Labels::checkAdd, may ask whether to add to an existing count, writes through Labels::add, then
 * reloads the grid and moves to the new row. An event filter hides the lookup panel whenever the
 * count box or a grid child gains focus.
 */
#include "tf_tmdy.h"

#include "designer.h"
#include "dialogs.h"
#include "documentpreview.h"
#include "edits.h"
#include "errors.h"
#include "ledger/commands.h"
#include "lookuppanel.h"
#include "reportseam.h"
#include "services/labels.h"
#include "services/session.h"
#include "templates.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// One template name is shared by printLabels and designLabels, so the designer edits the same
// sheet that is previewed.
const QString labelTemplate = u"txm"_s;

} // namespace

// ---- The count dialog ---------------------------------------------------------

RecordEditor *TF_Tmdy::makeCountEditor(QWidget *parent)
{
    using Field = RecordEditor::Field;
    // Describes the editor opened by the modify action: a read-only goods code label and the label
    // count, which is bound to column tm_sl.
    RecordEditor::Descriptor d;
    d.formName = u"TF_Tmdy_Modi"_s;
    d.caption = u"条码数量"_s;
    d.fields = {
        {.label = u"商品编号："_s, .objectName = u"gsn"_s, .kind = Field::Kind::Custom,
         .make = [] { return new QLabel; }},
        {.label = u"条码数量："_s, .objectName = u"tsl"_s, .kind = Field::Kind::Quantity,
         .column = u"tm_sl"_s, .maxLength = 4, .decimals = 0},
    };
    d.okName = u"btnSave"_s;
    d.okCaption = u"保存(F5)"_s;
    d.cancelName = u"btnExit"_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.fieldWidth = 120;
    d.prepare = [](RecordEditor &e) {
        // The goods code label is blank when the editor has no record.
        e.fieldAs<QLabel>(u"gsn"_s)->setText(e.hasRecord() ? e.record().text(u"g_sn"_s) : QString());
    };
    d.check = [](RecordEditor &e) {
        // When checkCount gives no message, value_or turns it into an empty string in the Check's
        // first member.
        return RecordEditor::Check{Labels::checkCount(e.quantity(u"tsl"_s)).value_or(QString()), {}};
    };
    d.save = [](RecordEditor &e) {
        // The count is written by the row's id, and the same id is reported as the saved key.
        Labels::setCount(e.record().integer(u"id"_s), e.quantity(u"tsl"_s));
        e.setSavedKey(e.record().value(u"id"_s));
    };
    auto *editor = new RecordEditor(d, parent);
    auto *prompt = new QLabel(u"请输入所选商品要打印条码的数量"_s, editor);
    prompt->setObjectName(u"lPrompt"_s);
    // Inserted at index 0 so the prompt sits above the fields.
    editor->bodyLayout()->insertWidget(0, prompt);
    return editor;
}

// ---- The window ------------------------------------------------------------------

RecordList::Descriptor TF_Tmdy::describe()
{
    Descriptor d;
    d.formName = u"TF_Tmdy"_s;
    d.caption = u"条码打印"_s;
    d.size = QSize(760, 500);
    d.gridName = u"cxGrid1View"_s;
    d.read = [] { return Labels::queue(); };
    d.keyField = u"id"_s;
    d.columns = {
        {.field = u"g_sn"_s, .caption = u"商品编号"_s, .width = 110, .format = Grid::Format::Text,
         .footer = {Grid::Footer::Kind::Count, u"商品合计："_s}},
        {.field = u"g_name"_s, .caption = u"商品名称"_s, .width = 200},
        {.field = u"g_sptm"_s, .caption = u"商品条码"_s, .width = 130, .format = Grid::Format::Text},
        {.field = u"g_sj"_s, .caption = u"零售价"_s, .width = 90, .format = Grid::Format::Money, .decimals = 2},
        {.field = u"tm_sl"_s, .caption = u"数量"_s, .width = 70, .format = Grid::Format::Fixed, .decimals = 0,
         .footer = {Grid::Footer::Kind::Sum, {}}},
        {.field = u"id"_s, .caption = u"id"_s, .visible = false},
    };
    using Action = RecordList::Action;
    // The two custom actions cast the list to TF_Tmdy; this holds because describe() is private
    // and used only by TF_Tmdy's constructor.
    d.actions = {
        RecordList::modifyAction(),
        RecordList::deleteAction(),
        {u"btnPrint"_s, u"打印"_s, Action::Kind::Custom, 0, true,
         [](RecordList &list) { static_cast<TF_Tmdy &>(list).printLabels(); }, {}},
        {u"btnDesign"_s, u"条码设置"_s, Action::Kind::Custom, 0, false,
         [](RecordList &list) { static_cast<TF_Tmdy &>(list).designLabels(); }, {}},
        RecordList::exitAction(),
    };
    d.modifyEditor = &TF_Tmdy::makeCountEditor;
    d.deleteQuestion = Labels::Texts::confirmDelete;
    // Deletion is keyed by goods code, not by the hidden id column.
    d.deleteRecord = [](const Db::Row &row) { Labels::remove(row.text(u"g_sn"_s)); };
    // After a delete, the code box is emptied and focused, ready for the next entry.
    d.afterDelete = [](RecordList &list, const Db::Row &) { static_cast<TF_Tmdy &>(list).focusCode(); };
    return d;
}

TF_Tmdy::TF_Tmdy(QWidget *parent)
    : RecordList(describe(), parent)
{
    m_code = new FilteredLineEdit(this);
    m_code->setObjectName(u"tgsn"_s);
    m_code->setPlaceholderText(u"回车键开始查询"_s);
    m_code->setToolTip(u"回车键开始查询"_s);
    m_choose = new QToolButton(this);
    m_choose->setObjectName(u"btnSele"_s);
    m_choose->setText(u"..."_s);
    // Clicking "..." does not take focus, so the code box keeps it.
    m_choose->setFocusPolicy(Qt::NoFocus);
    m_count = new QtyEdit(this);
    m_count->setObjectName(u"tsl"_s);
    m_count->setDecimals(0);
    // Up to three digits with no minus sign allows counts from 0 to 999.
    m_count->setMaxNumberLength(3);
    m_count->setRefuseMinus(true);
    m_count->setMaximumWidth(70);
    m_add = new QPushButton(u"增加(F4)"_s, this);
    m_add->setObjectName(u"btnAdd"_s);

    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(u"输入要添加商品的相关信息进行查找(F2)："_s, this));
    entry->addWidget(m_code, 1);
    entry->addWidget(m_choose);
    entry->addSpacing(12);
    entry->addWidget(new QLabel(u"打印数量(F3)："_s, this));
    entry->addWidget(m_count);
    entry->addWidget(m_add);
    // The entry row is placed above the grid.
    bodyLayout()->insertLayout(0, entry);

    m_goodsPanel = new LookupPanel(m_code, this);
    m_goodsPanel->setObjectName(u"RzPanel_Goods"_s);
    m_goodsPanel->setTitle(u"商品"_s);
    m_goodsPanel->setColumns({{u"g_sn"_s, u"商品编号"_s, 110},
                              {u"g_name"_s, u"商品名称"_s, 180},
                              {u"g_sptm"_s, u"商品条码"_s, 130},
                              {u"g_sj"_s, u"零售价"_s, 70}});
    // The short code is searched, not shown.
    m_goodsPanel->setFilterFields({u"g_name"_s, u"g_jm"_s, u"g_sn"_s});
    m_goodsPanel->setCodeField(u"g_sn"_s);
    // A choice writes the goods' code into the box.
    m_goodsPanel->setNameField(u"g_sn"_s);
    m_goodsPanel->setCountLine(u"商品合计:"_s);
    m_goodsPanel->resize(560, 280);

    // Choosing goods moves focus to the count, and that focus change hides the panel through
    // eventFilter.
    connect(m_goodsPanel, &LookupPanel::chosen, this, [this] { m_count->setFocus(); });
    connect(m_choose, &QToolButton::clicked, this, [this] {
        // Only an empty code box makes the button list every offered goods.
        if (m_code->text().isEmpty())
            m_goodsPanel->showAll();
    });
    connect(m_add, &QPushButton::clicked, this, [this] { addToQueue(); });
    // Entering the count or the queue leaves the goods panel.
    m_count->installEventFilter(this);
    // Filters the grid's child widgets that exist at this point, so focusing the queue hides the
    // panel.
    for (QWidget *child : grid()->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool TF_Tmdy::eventFilter(QObject *watched, QEvent *event)
{
    // Any FocusIn on a watched widget hides a visible panel; the event is still passed on to
    // RecordList.
    if (event->type() == QEvent::FocusIn && m_goodsPanel && m_goodsPanel->isVisible())
        m_goodsPanel->hidePanel();
    return RecordList::eventFilter(watched, event);
}

void TF_Tmdy::formActivate()
{
    m_goodsPanel->hidePanel();
    m_code->clear();
    m_count->setValue(1);
    // The panel's rows are refilled at each opening, before RecordList::formActivate reloads the
    // queue.
    m_goodsPanel->setRows(Labels::offeredGoods());
    RecordList::formActivate();
    // Focus is set last, so it lands in the code box after the base activation.
    m_code->setFocus();
}

bool TF_Tmdy::formKeyDown(QKeyEvent *event)
{
    // Only unmodified or keypad keys are taken here; for example, Ctrl+F4 goes straight to
    // RecordList.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_F4:
            addToQueue();
            return true;
        case Qt::Key_F3:
            m_count->setValue(1);
            m_count->setFocus();
            // Pressed in the count itself the focus does not move, which
            // is what selects the number elsewhere.
            m_count->selectAll();
            return true;
        case Qt::Key_F2:
            focusCode();
            return true;
        case Qt::Key_Escape:
            // The first Esc only hides a visible panel; a second Esc falls through to RecordList.
            if (m_goodsPanel->isVisible()) {
                m_goodsPanel->hidePanel();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return RecordList::formKeyDown(event);
}

void TF_Tmdy::focusCode()
{
    m_code->clear();
    m_code->setFocus();
}

bool TF_Tmdy::addToQueue()
{
    // Hidden before any check, so the panel never stays open behind a refusal message.
    m_goodsPanel->hidePanel();
    const double count = m_count->value();
    const Labels::AddCheck check = Labels::checkAdd(m_code->text(), count);
    if (!check.refusal.isEmpty()) {
        Dialogs::messages().information(check.refusal);
        return false;
    }
    // accumulate becomes true only when checkAdd asked a question and the answer was Yes; any
    // other answer cancels the add.
    bool accumulate = false;
    if (check.question) {
        if (Dialogs::messages().question(*check.question) != Dialogs::Answer::Yes)
            return false;
        accumulate = true;
    }
    bool changed = false;
    // Errors::guard returns false when the lambda threw, and then the grid is not reloaded.
    const bool ran = Errors::guard([&] { changed = Labels::add(check.goodsSN, count, accumulate); });
    if (!ran)
        return false;
    // The grid is reloaded, moved to the goods just added, and the code box is emptied for the
    // next entry.
    reload();
    grid()->locate(u"g_sn"_s, check.goodsSN);
    focusCode();
    return changed;
}

void TF_Tmdy::printLabels()
{
    Db::Rows labels;
    // The label rows are prepared first; if that fails, no preview opens.
    if (!Errors::guard([&] { labels = Labels::prepareLabels(); }))
        return;
    ReportSeam::show(labelTemplate, [&] {
        const Session::State &s = Session::state();
        Report::Inputs inputs;
        inputs.datasets = {DocumentPreview::rowsDataset(labels, Report::Templates::lineDataset)};
        // Money and quantity decimals come from the session settings.
        inputs.moneyDecimals = s.paramMoneyDecimals;
        inputs.qtyDecimals = s.paramQtyDecimals;
        return inputs;
    }, this);
}

void TF_Tmdy::designLabels()
{
    Report::designTemplate(labelTemplate, this);
}
