/*
 * Builds and runs the kit picker, then issues the chosen kit into a document window. The dialog
 * stacks a search box, the kit grid, a row of labels with the chosen kit and the number of kits,
 * the ingredient grid and OK/Cancel. Each opening resets the choice and re-reads the kits. A click
 * shows a kit's ingredients, and OK checks the current kit before storing the choice. runKitIssue
 * opens the picker through the form registry and acts only on a confirmed choice: it asks the
 * shortage question, issues the kit, fills the note and reloads the window.
 */
#include "kitpicker.h"

#include "datagrid.h"
#include "dialogs.h"
#include "documentwindow.h"
#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "griddisplay.h"
#include "ledger/kitissue.h"
#include "ledger/linelimits.h"
#include "services/session.h"
#include "skins.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

const QString TF_Spxs_Clsele::zeroStock = u"库存为零不能销售！"_s;
const QString TF_Spxs_Clsele::badQuantity = u"数量不能为0或负数，重新输入！"_s;

namespace {

// One caption shared by the code column of both grids, so the two footers read alike.
const QString countCaption = u"记录数："_s;

// The first column's footer names the count the second column shows.
Grid::Column codeColumn(const QString &field, const QString &caption)
{
    Grid::Column c{.field = field, .caption = caption, .width = 90, .format = Grid::Format::Text};
    c.footer = {Grid::Footer::Kind::Text, countCaption};
    return c;
}

Grid::Column nameColumn(const QString &caption)
{
    Grid::Column c{.field = u"g_name"_s, .caption = caption, .width = 150, .format = Grid::Format::Text};
    c.footer = {Grid::Footer::Kind::Count, {}};
    return c;
}

Grid::Column textColumn(const QString &field, const QString &caption, int width)
{
    return {.field = field, .caption = caption, .width = width, .format = Grid::Format::Text};
}

// summed adds a Sum footer; only the ingredient grid's quantity and stock columns ask for it.
Grid::Column numberColumn(const QString &field, const QString &caption, Grid::Format format,
                          bool summed = false, int rights = Grid::NoRight)
{
    Grid::Column c{.field = field, .caption = caption, .width = 80, .format = format, .rights = rights};
    if (summed)
        c.footer = {Grid::Footer::Kind::Sum, {}};
    return c;
}

} // namespace

TF_Spxs_Clsele::TF_Spxs_Clsele(QWidget *parent) : FormDialog(parent)
{
    setObjectName(u"TF_Spxs_Clsele"_s);
    setWindowTitle(u"商品套料选择"_s);
    resize(780, 580);

    m_search = new SearchBox(this);
    m_search->setObjectName(u"tkey"_s);
    // Each keystroke emits search, so the filter follows the text as it is typed.
    m_search->setTrigger(SearchBox::Trigger::EveryChange);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(u"输入商品编号或名称查询："_s, this));
    searchRow->addWidget(m_search, 1);
    auto *clickHint = new QLabel(u"单击商品即可选中"_s, this);
    clickHint->setObjectName(u"lHint1"_s);
    auto *doubleClickHint = new QLabel(u"双击确定选择"_s, this);
    doubleClickHint->setObjectName(u"lHint2"_s);
    for (QLabel *hint : {clickHint, doubleClickHint})
        Skins::setTone(hint, Skins::Tone::Note);
    searchRow->addSpacing(12);
    searchRow->addWidget(clickHint);
    searchRow->addWidget(doubleClickHint);

    m_kits = new DataGrid(this);
    m_kits->setObjectName(u"cxGridView"_s);
    m_kits->setColumns({codeColumn(u"g_sn"_s, u"商品编号"_s), nameColumn(u"商品名称"_s),
                        textColumn(u"dw_name"_s, u"单位"_s, 50),
                        textColumn(u"gg_name"_s, u"规格型号"_s, 90),
                        textColumn(u"color_name"_s, u"颜色"_s, 60),
                        // Prices show only to operators with their right.
                        numberColumn(u"g_sj"_s, u"预设售价"_s, Grid::Format::Money, false,
                                     Grid::SalePriceRight),
                        numberColumn(u"g_pjjj"_s, u"成本价"_s, Grid::Format::Money, false,
                                     Grid::CostRight),
                        numberColumn(u"kc_sl"_s, u"库存数"_s, Grid::Format::Quantity)});

    m_name = new QLabel(this);
    m_name->setObjectName(u"gname"_s);
    m_code = new QLabel(this);
    m_code->setObjectName(u"gsn"_s);
    // The minimum width keeps the kit labels from collapsing while they are empty.
    for (QLabel *l : {m_name, m_code}) {
        l->setMinimumWidth(140);
        Skins::setTone(l, Skins::Tone::Warning);
    }
    m_number = new QtyEdit(this);
    m_number->setObjectName(u"tsl"_s);
    m_number->setMaximumWidth(110);
    auto *choiceRow = new QHBoxLayout;
    choiceRow->addWidget(new QLabel(u"商品名称："_s, this));
    choiceRow->addWidget(m_name);
    choiceRow->addWidget(new QLabel(u"商品编号："_s, this));
    choiceRow->addWidget(m_code);
    choiceRow->addStretch();
    choiceRow->addWidget(new QLabel(u"出库套数："_s, this));
    choiceRow->addWidget(m_number);

    m_ingredients = new DataGrid(this);
    m_ingredients->setObjectName(u"cxGridPlView"_s);
    m_ingredients->setColumns({codeColumn(u"pl_gsn"_s, u"配料编号"_s), nameColumn(u"配料名称"_s),
                               textColumn(u"dw_name"_s, u"单位"_s, 50),
                               textColumn(u"gg_name"_s, u"规格型号"_s, 90),
                               numberColumn(u"pl_sl"_s, u"数量"_s, Grid::Format::Quantity, true),
                               numberColumn(u"g_kc"_s, u"当前库存"_s, Grid::Format::Quantity, true)});

    auto *ok = new QPushButton(u"确定(F5)"_s, this);
    ok->setObjectName(u"btnOK"_s);
    auto *cancel = new QPushButton(u"取消(Esc)"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    // Neither button is made auto-default. OK runs from its click, from F5 and from a double click
    // on a kit.
    for (QPushButton *b : {ok, cancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    // The kit grid gets three parts of the spare height and the ingredient grid two.
    layout->addWidget(m_kits, 3);
    layout->addLayout(choiceRow);
    layout->addWidget(new QLabel(u"商品配料信息："_s, this));
    layout->addWidget(m_ingredients, 2);
    layout->addLayout(buttons);

    connect(m_search, &SearchBox::search, this, &TF_Spxs_Clsele::search);
    // A click only shows the kit. A double click goes straight to OK, which shows the current row
    // again before checking it.
    connect(m_kits, &DataGrid::rowClicked, this, [this](int row) { showKit(row); });
    connect(m_kits, &DataGrid::rowDoubleClicked, this, &TF_Spxs_Clsele::btnOKClick);
    connect(ok, &QPushButton::clicked, this, &TF_Spxs_Clsele::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TF_Spxs_Clsele::reject);
}

void TF_Spxs_Clsele::formActivate()
{
    // Clearing the choice makes a cancelled opening report nullopt instead of the previous
    // opening's kit.
    m_choice.reset();
    // Signals are blocked so that clearing the box does not run a search; the filter is cleared
    // explicitly below.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_name->clear();
    m_code->clear();
    // Decimals follow the session, and the number of kits starts at 1 at every opening.
    m_number->useSessionDecimals();
    m_number->setValue(1);
    const Grid::Display display = GridDisplay::ofLogin();
    m_kits->setDisplay(display);
    m_ingredients->setDisplay(display);
    // The opener's column decides which price shows: Cost shows g_pjjj and hides g_sj, SalePrice
    // the reverse. The column's right still applies on top of this.
    const bool cost = m_column == PriceColumn::Cost;
    m_kits->setColumnVisible(u"g_pjjj"_s, cost);
    m_kits->setColumnVisible(u"g_sj"_s, !cost);
    m_kits->clearFilter();
    // The kits are re-read at each opening. The first row is made current and shown, so the labels
    // and ingredients match the cursor from the start.
    m_kits->setRows(KitIssue::kits());
    m_ingredients->setRows({});
    if (m_kits->rowCount() > 0) {
        m_kits->setCurrentRow(0);
        showKit(0);
    }
    m_search->setFocus();
}

bool TF_Spxs_Clsele::formKeyDown(QKeyEvent *event)
{
    // Only a bare F5 confirms; F5 with a modifier goes to the base handling.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        btnOKClick();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void TF_Spxs_Clsele::showKit(int row)
{
    // A row outside the list, for example -1 when no row is current, leaves the labels and
    // ingredients as they are.
    if (row < 0 || row >= m_kits->rowCount())
        return;
    const QString kit = m_kits->text(row, u"g_sn"_s);
    m_code->setText(kit);
    m_name->setText(m_kits->text(row, u"g_name"_s));
    // The labels are set before the ingredient read, which runs under Errors::guard.
    Errors::guard([&] { m_ingredients->setRows(KitIssue::ingredients(kit)); });
}

void TF_Spxs_Clsele::search(const QString &text)
{
    // Text of only spaces trims to empty and lists every kit again.
    const QString key = text.trimmed();
    if (key.isEmpty()) {
        m_kits->setFilter({});
        return;
    }
    // The four Contains tests are ORed. For example, "A1" keeps a kit whose name, short code, code
    // or model contains "A1". Colour is not searched.
    QList<Grid::Criterion> criteria;
    for (const QString &field : {u"g_name"_s, u"g_jm"_s, u"g_sn"_s, u"gg_name"_s})
        criteria.append({field, Grid::Criterion::Op::Contains, key});
    m_kits->setFilter(criteria, Grid::Combine::Or);
}

void TF_Spxs_Clsele::btnOKClick()
{
    const int row = m_kits->currentRow();
    if (row < 0)
        return;
    // The choice is taken from the labels, so they are refreshed from the current row first.
    showKit(row);
    Dialogs::MessageService &messages = Dialogs::messages();
    // Only the kit's own stock is tested here, for example kc_sl 0 with the parameter off is
    // refused. Ingredient stock is left to runKitIssue.
    if (m_kits->value(row, u"kc_sl"_s).toDouble() <= 0
        && !Session::isTrue(Session::state().paramAllowZeroStockIssue)) {
        messages.information(zeroStock);
        return;
    }
    if (m_number->value() <= 0) {
        messages.information(badQuantity);
        m_number->setFocus();
        return;
    }
    // A non-empty text from LineLimits refuses the number, and the focus goes back to the box.
    if (const QString beyond = LineLimits::refusal(m_number->value(), 0); !beyond.isEmpty()) {
        messages.information(beyond);
        m_number->setFocus();
        return;
    }
    m_choice = Choice{m_code->text(), m_name->text(), m_number->value()};
    accept();
}

namespace KitPicker {

void runKitIssue(DocumentWindow &window, TF_Spxs_Clsele::PriceColumn column)
{
    const QString kind = window.descriptor().kind;
    // The QPointer becomes null if the form is destroyed, so a vanished picker is treated like a
    // cancelled one.
    QPointer<TF_Spxs_Clsele> picker;
    const std::optional<int> opened =
        FormRegistry::instance().openIfBuilt(formKey, [&](FormDialog &form) {
            form.setProperty("documentKind", kind);
            form.setProperty("documentNumber", window.entryNumber());
            form.setProperty("documentDate", window.entryDate());
            picker = qobject_cast<TF_Spxs_Clsele *>(&form);
            if (picker)
                picker->setPriceColumn(column);
        });
    if (!opened || !picker || !picker->choice())
        return;
    // The choice is copied before the question and the issue, so neither depends on the picker
    // staying alive.
    const TF_Spxs_Clsele::Choice choice = *picker->choice();
    // The question is asked only when an ingredient would run short, and any answer but Yes ends
    // the run without writing.
    if (KitIssue::ingredientsShort(choice.kit, choice.kits)
        && Dialogs::messages().question(KitIssue::shortQuestion) != Dialogs::Answer::Yes)
        return;
    // The issue returns the entry's number after the write, since renumberForDate may move it.
    // That number is what the window reloads.
    const Documents::Added added =
        KitIssue::issueKit(kind, window.entryNumber(), window.entryDate(), choice.kit, choice.kits,
                           window.descriptor().renumberForDate);
    // The note is filled only when the window has a tnote line edit.
    if (auto *note = window.findChild<QLineEdit *>(u"tnote"_s))
        note->setText(KitIssue::note(kind, choice.name, choice.kits));
    // The grid is reloaded under the returned number before the bottom totals are recomputed.
    window.openGridViewData(added.number);
    window.updateBottomJe();
}

} // namespace KitPicker
