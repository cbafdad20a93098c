/*
 * Goods pickers and line editors for the requisition, stock-taking, requisition-return and
 * production windows. Each class passes the descriptor from its static descriptor() to the
 * GoodsPicker or LineEditor base, which runs the shared picking and editing, so the classes only
 * add what differs. The count and return editors read the line they were opened on in
 * formActivate, choosing by the mode in params(). They keep what they found in members (m_book,
 * m_source), and btnOKClick writes the line back through the ledger call for the same mode. The
 * return chooser lists outstanding requisition lines instead of goods and copies its staged rows
 * itself.
 */
#include "stockpickers.h"

#include "datagrid.h"
#include "db/numbers.h"
#include "dialogs.h"
#include "documentcolumns.h"
#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "goodspictures.h"
#include "ledger/commands.h"
#include "ledger/documents.h"
#include "ledger/linelimits.h"
#include "ledger/requisitionreturns.h"
#include "ledger/staging.h"
#include "ledger/stocktake.h"
#include "services/session.h"
#include "services/text.h"
#include "stocktexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// Shortages in the picker are answered with the pickShort texts under Stock::ReturnShortage. The
// list shows g_pjjj as its price, captioned 单价 like the staged price.
GoodsPickerDescriptor TF_Bmly_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Bmly_Add"_s;
    d.kind = u"LY"_s;
    d.word = u"bmly"_s;
    d.caption = u"领用商品添加"_s;
    d.lineEditorForm = u"TF_Bmly_Sele"_s;
    d.lists = GoodsPickerDescriptor::Lists::Issue;
    d.duplicates = GoodsPickerDescriptor::Duplicates::None;
    d.stock = GoodsPickerDescriptor::Stock::ReturnShortage;
    d.shortageRefusal = StockTexts::pickShort;
    d.shortageQuestion = StockTexts::pickShortQuestion;
    d.defaultQtyBox = false;
    d.pricing = GoodsPickerDescriptor::Pricing::CostAtDate;
    d.listPriceField = u"g_pjjj"_s;
    d.listPriceCaption = u"单价"_s;
    d.stagedPriceCaption = u"单价"_s;
    d.listCountCaption = u"记录数"_s;
    d.stagedCountCaption = u"记录数"_s;
    return d;
}

TF_Bmly_Add::TF_Bmly_Add(QWidget *parent) : GoodsPicker(descriptor(), parent) {}

// Cost pricing with the editShort texts for its stock test. A zero quantity is refused with
// zeroQtyText. pictureButton goes with the showPicture override below.
LineEditorDescriptor TF_Bmly_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Bmly_Sele"_s;
    d.kind = u"LY"_s;
    d.word = u"bmly"_s;
    d.caption = u"领用商品设置"_s;
    d.priceCaption = u"成本价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.amountField = false;
    d.costPricing = true;
    d.zeroQtyText = u"数量不能为0，重新输入！"_s;
    d.shortageRefusal = StockTexts::editShort;
    d.shortageQuestion = StockTexts::editShortQuestion;
    d.pictureButton = true;
    return d;
}

TF_Bmly_Sele::TF_Bmly_Sele(QWidget *parent) : LineEditor(descriptor(), parent) {}

void TF_Bmly_Sele::showPicture(const QString &goods)
{
    // The lambda acts only when the form is built. If the form is not a TF_Spxxgl_Pic2,
    // qobject_cast yields null and no file is set. For example, goods A001 gives the file
    // A001.jpg.
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Pic2"_s, [&goods](FormDialog &form) {
        if (auto *viewer = qobject_cast<TF_Spxxgl_Pic2 *>(&form))
            viewer->setPictureFile(goods + u".jpg"_s);
    });
}

// A goods already staged or on the target is refused with Stocktake's duplicate text. The staged
// price column is captioned 库存数量 because the constructor below puts the book quantity in that
// column.
GoodsPickerDescriptor TF_Kcpd_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Kcpd_Add"_s;
    d.kind = u"PD"_s;
    d.word = u"kcpd"_s;
    d.caption = u"盘点商品添加"_s;
    d.lineEditorForm = u"TF_Kcpd_Sele"_s;
    d.lists = GoodsPickerDescriptor::Lists::Count;
    d.duplicates = GoodsPickerDescriptor::Duplicates::RefuseOnce;
    d.duplicateRefusal = Stocktake::Texts::duplicate;
    d.defaultQtyBox = false;
    d.pricing = GoodsPickerDescriptor::Pricing::Count;
    d.stagedPriceCaption = u"库存数量"_s;
    d.searchColour = false;
    d.listCountCaption = u"记录数："_s;
    return d;
}

TF_Kcpd_Add::TF_Kcpd_Add(QWidget *parent) : GoodsPicker(descriptor(), parent)
{
    // The staged counts beside the book quantity they were staged at.
    using namespace Frames::Columns;
    // When cxGrid1 exists, its columns are replaced: ts_dj holds the book quantity and ts_sl the
    // counted one. The count editor reads ts_sl for a staged row.
    if (auto *staged = findChild<DataGrid *>(u"cxGrid1"_s))
        staged->setColumns({counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 140),
                            text(u"dw_name"_s, u"单位"_s, 50), quantity(u"ts_dj"_s, u"库存数量"_s),
                            quantity(u"ts_sl"_s, u"盘点数量"_s)});
}

// ---- The count editor ---------------------------------------------------------

namespace {

// The goods panel of an editor from the goods record.
void showGoods(LineEditor &editor, const QString &goods, const QString &unit = {})
{
    // Labels the editor lacks are skipped, so the helper serves editors that carry only some of
    // these names.
    const auto set = [&editor](const QString &name, const QString &text) {
        if (auto *l = editor.findChild<QLabel *>(name))
            l->setText(text);
    };
    // Clearing first means a goods without a record shows only its code and the given unit, not
    // details left from the previous goods.
    for (const QString &name : {u"gname"_s, u"ggname"_s, u"colorname"_s, u"gsccs"_s, u"gkc"_s, u"gbz"_s})
        set(name, {});
    set(u"gsn"_s, goods);
    set(u"dwname"_s, unit);
    const Db::Rows record = Staging::goodsRecord(goods);
    if (record.isEmpty())
        return;
    // Only the first row of the record is used.
    const Db::Row g = record[0];
    set(u"gname"_s, g.text(u"g_name"_s));
    set(u"ggname"_s, g.text(u"gg_name"_s));
    set(u"dwname"_s, unit.isEmpty() ? g.text(u"dw_name"_s) : unit);
    set(u"colorname"_s, g.text(u"color_name"_s));
    set(u"gsccs"_s, g.text(u"g_sccs"_s));
    set(u"gkc"_s, Db::numberText(g.number(u"g_kc"_s)));
    set(u"gbz"_s, g.text(u"g_bz"_s));
}

void showColour(LineEditor &editor)
{
    // The colour name and its caption follow the session's paramUseColour switch.
    const bool colour = Session::isTrue(Session::state().paramUseColour);
    for (const QString &name : {u"colorname"_s, u"lcolor"_s}) {
        if (auto *l = editor.findChild<QLabel *>(name))
            l->setVisible(colour);
    }
}

// Runs an editor's write; a refusal is shown. True when it ran.
template<class F>
bool written(F &&write)
{
    // A Ledger::Refusal is an expected answer and is shown as information. It must be caught
    // before the catch-all, which hands every other exception to Errors::handle. Either way false
    // comes back, so the caller does not accept the dialog.
    try {
        write();
        return true;
    } catch (const Ledger::Refusal &refusal) {
        Dialogs::messages().information(refusal.text());
    } catch (...) {
        Errors::handle(std::current_exception());
    }
    return false;
}

} // namespace

// countOnly limits the editor to the count. The pending suffix is _modi2, as in the return and
// production editors.
LineEditorDescriptor TF_Kcpd_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Kcpd_Sele"_s;
    d.kind = u"PD"_s;
    d.word = u"kcpd"_s;
    d.caption = u"盘点商品设置"_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.qtyCaption = u"盘点数量："_s;
    d.pendingSuffix = u"_modi2"_s;
    d.amountField = false;
    d.countOnly = true;
    return d;
}

TF_Kcpd_Sele::TF_Kcpd_Sele(QWidget *parent) : LineEditor(descriptor(), parent)
{
    if (auto *count = findChild<QtyEdit *>(u"tsl"_s))
        count->setMaxNumberLength(9);
}

void TF_Kcpd_Sele::formActivate()
{
    // The count edit is found without a null check, so the form must carry tsl.
    auto *count = findChild<QtyEdit *>(u"tsl"_s);
    count->useSessionDecimals();
    // A negative count is typed and refused at OK.
    count->setRefuseMinus(false);
    showColour(*this);
    // If the read throws, the count keeps its earlier value. Focus and selection below still
    // happen.
    Errors::guard([&] {
        LineEditor::Params p = params();
        double value = 0;
        // New rows keep the goods passed in params and start at 0 until the book quantity is read.
        // A staged row gives g_sn and ts_sl. An entry or pending line gives g_sn and pd_sl. If the
        // row is missing, the goods stays as passed and the count stays 0.
        switch (p.mode) {
        case Mode::NewStagedRow:
        case Mode::NewGoodsLine:
            break;
        case Mode::StagedRow: {
            const Db::Rows row = Staging::stagedRow(p.rowId);
            if (!row.isEmpty()) {
                p.goods = row[0].text(u"g_sn"_s);
                value = row[0].number(u"ts_sl"_s);
            }
            break;
        }
        case Mode::EntryLine:
        case Mode::PendingLine: {
            const Db::Rows row = Staging::documentLine(descriptor().kind, p.rowId);
            if (!row.isEmpty()) {
                p.goods = row[0].text(u"g_sn"_s);
                value = row[0].number(u"pd_sl"_s);
            }
            break;
        }
        }
        // The resolved goods is stored before anything else, because btnOKClick stages a new row
        // with p.goods.
        setParams(p);
        showGoods(*this, p.goods);
        // Read for every mode but used only by new rows, both as their start value and as the book
        // quantity stageCount records. For example, a stock of 12 opens the count at 12 and stages
        // 12 as book.
        m_book = Staging::goodsStock(p.goods);
        // A new count starts at the stock read now, its book quantity.
        if (p.mode == Mode::NewStagedRow || p.mode == Mode::NewGoodsLine)
            value = m_book;
        count->setValue(value);
    });
    // Selecting all lets the first keystroke replace the whole value.
    count->setFocus();
    count->selectAll();
}

void TF_Kcpd_Sele::btnOKClick()
{
    const double value = findChild<QtyEdit *>(u"tsl"_s)->value();
    // A negative count is refused here, before the line limits run.
    if (value < 0) {
        Dialogs::messages().information(Stocktake::Texts::negative);
        return;
    }
    // Counts carry no amount, so 0 goes in as the amount and only the quantity is tested.
    if (const QString beyond = LineLimits::refusal(value, 0); !beyond.isEmpty()) {
        Dialogs::messages().information(beyond);
        return;
    }
    const LineEditor::Params &p = params();
    // Each mode maps to one Stocktake write. A new row records m_book from opening, not a fresh
    // stock read.
    const bool done = written([&] {
        switch (p.mode) {
        case Mode::NewStagedRow:
        case Mode::NewGoodsLine:
            Stocktake::stageCount(p.goods, m_book, value);
            break;
        case Mode::StagedRow:
            Stocktake::setStagedCount(p.rowId, value);
            break;
        case Mode::EntryLine:
            Stocktake::setEntryCount(p.rowId, value);
            break;
        case Mode::PendingLine:
            Stocktake::setPendingCount(p.headerId, p.rowId, value);
            break;
        }
    });
    // The dialog stays open after a refusal or error, keeping the typed count.
    if (done)
        accept();
}

// ---- The requisition return's chooser ----------------------------------------------

GoodsPickerDescriptor TF_Bmth_Add::descriptor()
{
    // Lists::Sources goes with the sourceRows, stageSource and copySources overrides below. The
    // extra button btnZdrk, captioned 整单退回, is the command extraCommand forwards to btnZdrkClick.
    GoodsPickerDescriptor d;
    d.formName = u"TF_Bmth_Add"_s;
    d.kind = u"LT"_s;
    d.word = u"bmth"_s;
    d.pendingSuffix = u"sh"_s;
    d.caption = u"退回商品添加"_s;
    d.lineEditorForm = u"TF_Bmth_Sele"_s;
    d.lists = GoodsPickerDescriptor::Lists::Sources;
    d.duplicates = GoodsPickerDescriptor::Duplicates::None;
    d.defaultQtyBox = false;
    d.stagedPriceCaption = u"单价"_s;
    d.searchColour = false;
    d.extraButton = u"btnZdrk"_s;
    d.extraCaption = u"整单退回"_s;
    d.stagedCountCaption = u"记录数"_s;
    return d;
}

TF_Bmth_Add::TF_Bmth_Add(QWidget *parent) : GoodsPicker(descriptor(), parent)
{
    using namespace Frames::Columns;
    // Both grids get the same columns: the issued quantity ly_sl, the returned quantity ly_hhsl
    // and the source requisition number gl_djh.
    for (const QString &name : {u"cxGridView"_s, u"cxGridGoods2View"_s}) {
        if (auto *grid = findChild<DataGrid *>(name))
            grid->setColumns({countCaption(u"g_sn"_s, u"商品编号"_s, 100, u"记录数"_s),
                              countShown(u"g_name"_s, u"商品名称"_s, 140), text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                              text(u"color_name"_s, u"颜色"_s, 60), quantity(u"ly_sl"_s, u"领用数"_s),
                              quantity(u"ly_hhsl"_s, u"退回数"_s), text(u"gl_djh"_s, u"单据号"_s, 110)});
    }
}

// The department's outstanding lines: the entry's department, or the
// pending return's (the opener's party).
Db::Rows TF_Bmth_Add::sourceRows(const QString &classCode)
{
    // params().supplier carries the department. With none chosen, the list stays empty instead of
    // reading every department's lines.
    if (params().supplier.isEmpty())
        return {};
    return RequisitionReturns::chooserLines(params().supplier, classCode);
}

void TF_Bmth_Add::stageSource(const DataGrid &grid, int row)
{
    // The grid's id column is the source line id that is staged at its remaining quantity.
    RequisitionReturns::stageRemaining(grid.value(row, u"id"_s).toLongLong());
}

GoodsPicker::Result TF_Bmth_Add::copySources()
{
    const Params &p = params();
    Result r;
    // For the entry, the result carries the entry's number, which the copy may have assigned, and
    // copied is true when any line id came back. For a pending return, copied is true only when
    // the status is Done.
    if (p.target == Target::Entry) {
        const Documents::Added added = RequisitionReturns::copyStagedToEntry(p.number, p.date);
        r.number = added.number;
        r.copied = !added.lineIds.isEmpty();
    } else {
        r.copied = RequisitionReturns::copyStagedToPending(p.headerId).status
                   == Documents::Pending::Status::Done;
    }
    return r;
}

// Every outstanding line of the focused row's requisition into the target;
// then the chooser closes (asking about rows still staged).
void TF_Bmth_Add::btnZdrkClick()
{
    DataGrid *grid = goodsGrid();
    // Without rows shown or a focused row there is no requisition to take.
    if (grid->shownRowCount() == 0 || grid->currentRow() < 0)
        return;
    const QString requisition = grid->currentText(u"gl_djh"_s);
    const bool done = Errors::guard([&] {
        Params p = params();
        if (p.target == Target::Entry) {
            const std::optional<Documents::Added> added =
                RequisitionReturns::addWholeToEntry(requisition, p.number, p.date);
            if (!added)
                return;
            // A later copy of rows still staged follows the entry's number.
            p.number = added->number;
            setParams(p);
            setResult({true, added->number});
        } else {
            const std::optional<Documents::Pending> pending =
                RequisitionReturns::addWholeToPending(requisition, p.headerId);
            // A pending add reports copied only when its status is Done, and sends no number.
            if (pending)
                setResult({pending->status == Documents::Pending::Status::Done, {}});
        }
    });
    if (done)
        close();
}

// ---- The requisition return's line editor ---------------------------------------------

LineEditorDescriptor TF_Bmth_Sele::descriptor()
{
    // The word is bmly, the requisition's, not bmth. The price is cost, and a zero quantity is
    // refused with zeroQtyText.
    LineEditorDescriptor d;
    d.formName = u"TF_Bmth_Sele"_s;
    d.kind = u"LT"_s;
    d.word = u"bmly"_s;
    d.pendingSuffix = u"_modi2"_s;
    d.caption = u"退回商品设置"_s;
    d.priceCaption = u"成本价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.qtyCaption = u"退回数量："_s;
    d.amountField = false;
    d.costPricing = true;
    d.zeroQtyText = u"数量不能为0，重新输入！"_s;
    return d;
}

TF_Bmth_Sele::TF_Bmth_Sele(QWidget *parent) : LineEditor(descriptor(), parent)
{
    // The group box 领用信息 shows the source line: requisition number, issued and already returned
    // quantities, and unit. It is inserted second in the main layout only when that layout is a
    // QVBoxLayout.
    auto *box = new QGroupBox(u"领用信息"_s, this);
    auto *g = new QGridLayout(box);
    const auto label = [box](const QString &name) {
        auto *l = new QLabel(box);
        l->setObjectName(name);
        return l;
    };
    m_issued = label(u"tlysl"_s);
    m_returned = label(u"thhsl"_s);
    m_requisition = label(u"tgldjh"_s);
    m_unit = label(u"lDw2"_s);
    g->addWidget(new QLabel(u"领用单号："_s, box), 0, 0);
    g->addWidget(m_requisition, 0, 1, 1, 3);
    g->addWidget(new QLabel(u"领用数量："_s, box), 1, 0);
    g->addWidget(m_issued, 1, 1);
    g->addWidget(new QLabel(u"已退回数："_s, box), 1, 2);
    g->addWidget(m_returned, 1, 3);
    // The caption's inner spaces make it differ from 单位：, so the hiding loop below leaves it.
    m_unitCaption = new QLabel(u"单        位："_s, box);
    g->addWidget(m_unitCaption, 2, 0);
    g->addWidget(m_unit, 2, 1);
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(1, box);
    // The unit is the source line's: the shape's unit choice goes.
    if (auto *unit = findChild<QWidget *>(u"comDw"_s))
        unit->hide();
    // Hiding every label reading exactly 单位： removes the shape's own unit caption, leaving m_unit
    // as the only unit shown.
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->text() == u"单位："_s)
            l->hide();
    }
}

void TF_Bmth_Sele::formActivate()
{
    const Session::State &s = Session::state();
    auto *qty = findChild<QtyEdit *>(u"tsl"_s);
    auto *price = findChild<MoneyEdit *>(u"tgpjjj"_s);
    auto *note = findChild<QLineEdit *>(u"tnote"_s);
    qty->useSessionDecimals();
    qty->setRefuseMinus(true);
    price->useSessionDecimals();
    // Without the cost right, both the price edit and each label carrying the price caption are
    // hidden.
    const bool cost = Session::isTrue(s.rightShowCost);
    price->setVisible(cost);
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->text() == descriptor().priceCaption)
            l->setVisible(cost);
    }
    // The unit row shows only with auxiliary units on, and the note only with goods notes on.
    m_unit->setVisible(Session::isTrue(s.paramAuxUnits));
    m_unitCaption->setVisible(Session::isTrue(s.paramAuxUnits));
    note->setVisible(Session::isTrue(s.paramShowGoodsNote));
    showColour(*this);
    note->clear();
    Errors::guard([&] {
        LineEditor::Params p = params();
        double value = 0;
        // Resetting keeps a source from an earlier opening from being reused when the row below
        // cannot be read.
        m_source = 0;
        switch (p.mode) {
        case Mode::NewStagedRow:
        case Mode::NewGoodsLine:
            // For a new row, rowId is the chosen requisition line itself.
            m_source = p.rowId;
            break;
        case Mode::StagedRow: {
            const Db::Rows row = Staging::stagedRow(p.rowId);
            if (!row.isEmpty()) {
                // A staged row keeps its source id as text in ghs_sn; document lines keep it in
                // id2.
                m_source = row[0].text(u"ghs_sn"_s).toLongLong();
                value = row[0].number(u"ts_sl"_s);
                note->setText(row[0].text(u"t_ph"_s));
            }
            break;
        }
        case Mode::EntryLine:
        case Mode::PendingLine: {
            const Db::Rows row = Staging::documentLine(descriptor().kind, p.rowId);
            if (!row.isEmpty()) {
                m_source = row[0].integer(u"id2"_s);
                value = row[0].number(u"ly_sl"_s);
                note->setText(row[0].text(u"t_ph"_s));
            }
            break;
        }
        }
        const Db::Rows source = RequisitionReturns::sourceLine(m_source);
        // Without a source line, goods, labels, price and quantity are left unset.
        if (source.isEmpty())
            return;
        const Db::Row r = source[0];
        p.goods = r.text(u"g_sn"_s);
        setParams(p);
        showGoods(*this, p.goods, r.text(u"dw_name"_s));
        m_issued->setText(Db::numberText(r.number(u"ly_sl"_s)));
        m_returned->setText(Db::numberText(r.number(u"ly_hhsl"_s)));
        m_requisition->setText(r.text(u"gl_djh"_s));
        m_unit->setText(r.text(u"dw_name"_s));
        // The price starts at the source line's ly_dj and can be edited.
        price->setValue(r.number(u"ly_dj"_s));
        if (p.mode == Mode::NewStagedRow || p.mode == Mode::NewGoodsLine)
            value = r.number(u"remaining"_s);
        qty->setValue(value);
    });
    qty->setFocus();
    qty->selectAll();
}

void TF_Bmth_Sele::btnOKClick()
{
    Dialogs::MessageService &messages = Dialogs::messages();
    const double qty = findChild<QtyEdit *>(u"tsl"_s)->value();
    // The price is rounded to the session's money decimals before the limit test and the writes,
    // so the amount tested matches the one stored.
    const double price = Db::round(findChild<MoneyEdit *>(u"tgpjjj"_s)->value(),
                                   Session::state().paramMoneyDecimals);
    QString refusal = LineLimits::refusal(qty, Staging::lineAmount(qty, price));
    // checkQuantity runs only when the limits pass. If it throws, the guard handles it and the
    // method returns without a message.
    if (refusal.isEmpty()
        && !Errors::guard([&] { refusal = RequisitionReturns::checkQuantity(m_source, qty); }))
        return;
    if (!refusal.isEmpty()) {
        messages.information(refusal);
        return;
    }
    // The note is trimmed and sanitized before it is written.
    const QString note = Text::sanitizeText(findChild<QLineEdit *>(u"tnote"_s)->text().trimmed());
    const LineEditor::Params &p = params();
    const bool done = written([&] {
        switch (p.mode) {
        case Mode::NewStagedRow:
        case Mode::NewGoodsLine:
            RequisitionReturns::stage(m_source, qty, price, note);
            break;
        case Mode::StagedRow:
            RequisitionReturns::modifyStaged(p.rowId, qty, price, note);
            break;
        case Mode::EntryLine:
        case Mode::PendingLine: {
            // Entry and pending lines are rebuilt from the source line with the new quantity,
            // price and note, then written to the entry or the pending document by mode.
            const std::optional<Documents::LineInput> line =
                RequisitionReturns::returnLine(m_source, qty, price, note);
            if (!line)
                return;
            if (p.mode == Mode::EntryLine)
                Documents::modifyEntryLine(descriptor().kind, p.rowId, *line);
            else
                Documents::modifyPendingLine(descriptor().kind, p.headerId, p.rowId, *line);
            break;
        }
        }
    });
    if (done)
        accept();
}

GoodsPickerDescriptor TF_Scrk_Add::descriptor()
{
    // The list and staged grids both show g_pjjj as 成本价, and the search has no colour part.
    GoodsPickerDescriptor d;
    d.formName = u"TF_Scrk_Add"_s;
    d.kind = u"SC"_s;
    d.word = u"scrk"_s;
    d.caption = u"添加商品"_s;
    d.lineEditorForm = u"TF_Scrk_Sele"_s;
    d.lists = GoodsPickerDescriptor::Lists::Plain;
    d.duplicates = GoodsPickerDescriptor::Duplicates::None;
    d.defaultQtyBox = false;
    d.pricing = GoodsPickerDescriptor::Pricing::AverageCost;
    d.listPriceField = u"g_pjjj"_s;
    d.listPriceCaption = u"成本价"_s;
    d.stagedPriceCaption = u"成本价"_s;
    d.searchColour = false;
    d.listCountCaption = u"记录数"_s;
    d.stagedCountCaption = u"记录数"_s;
    return d;
}

TF_Scrk_Add::TF_Scrk_Add(QWidget *parent) : GoodsPicker(descriptor(), parent)
{
    // The search takes every character typed.
    findChild<SearchBox *>(u"tkey"_s)->setFilterEnabled(false);
}

// kindCaptions gives the ST kind its return caption. Other kinds use caption.
LineEditorDescriptor TF_Scrk_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Scrk_Sele"_s;
    d.kind = u"SC"_s;
    d.word = u"scrk"_s;
    d.caption = u"生产入库商品设置"_s;
    d.kindCaptions = {{u"ST"_s, u"生产退库商品设置"_s}};
    d.priceCaption = u"成本价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.averageCost = true;
    d.pendingSuffix = u"_modi2"_s;
    return d;
}

TF_Scrk_Sele::TF_Scrk_Sele(QWidget *parent) : LineEditor(descriptor(), parent) {}
