/*
 * Four small modal dialogs for the goods window follow one pattern. The opener hands in what each
 * dialog works on through a setter, formActivate resets the outcome at each opening, and F5 and
 * the first button both run the same confirm or save slot. The opener reads the outcome back after
 * the dialog closes. The class dialog only records a chosen code and leaves the change to its
 * opener; the delete, short-code and wholesale-price dialogs call GoodsRecords themselves and
 * report exceptions through Errors::handle. A refused or failed action leaves the dialog open, so
 * the operator can retry or quit.
 */
#include "tf_spxxgl_dialogs.h"

#include "classtree.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "goodsclasstree.h"
#include "services/session.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the right-aligned button row used by all four dialogs: the stretch pushes both buttons to
// the right edge. The returned layout has no parent until the caller adds it to its own layout,
// which then owns it.
QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *quit)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(quit);
    return row;
}

} // namespace

// ---- Class change ---------------------------------------------------------------------

TF_Spxxgl_Class::TF_Spxxgl_Class(QWidget *parent)
    : FormDialog(parent), m_tree(new ClassTree(GoodsClassTree::fields(), ClassTreeOption::Plain, this)),
      m_count(new QLabel(this)), m_chosen(new QLabel(this))
{
    setObjectName(u"TF_Spxxgl_Class"_s);
    setWindowTitle(u"修改商品类别"_s);
    auto *ok = new QPushButton(u"确定(F5)"_s, this);
    auto *quit = new QPushButton(u"退出(Esc)"_s, this);
    auto *form = new QFormLayout;
    form->addRow(u"选择商品个数："_s, m_count);
    form->addRow(u"选择商品类别："_s, m_chosen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttonRow(ok, quit));
    resize(320, 420);
    // The label and m_code are updated together, so the name the operator sees is always the code
    // that confirm() will return.
    connect(m_tree, &ClassTree::currentClassChanged, this, [this] {
        m_chosen->setText(m_tree->currentName());
        m_code = m_tree->currentCode();
    });
    connect(ok, &QPushButton::clicked, this, &TF_Spxxgl_Class::confirm);
    connect(quit, &QPushButton::clicked, this, &TF_Spxxgl_Class::reject);
}

void TF_Spxxgl_Class::setSelectedCount(int count)
{
    m_count->setText(QString::number(count));
}

void TF_Spxxgl_Class::formActivate()
{
    // Cleared first so that chosenCode() is empty after an Esc, even when an earlier opening of
    // the same dialog confirmed a class.
    m_result.reset();
    // The tree is reloaded at every opening, so it reflects the classes as they are now rather
    // than at construction.
    GoodsClassTree::load(*m_tree);
    m_tree->selectFirst();
    m_tree->expand(m_tree->model()->index(0, 0));
    // Cleared after selectFirst, so any selection reported during the reload is dropped; confirm
    // refuses until the operator picks a class.
    m_chosen->clear();
    m_code.clear();
}

bool TF_Spxxgl_Class::formKeyDown(QKeyEvent *event)
{
    // F5 takes the same path as the OK button and is consumed here; every other key falls through
    // to FormDialog's handling.
    if (event->key() == Qt::Key_F5) {
        confirm();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void TF_Spxxgl_Class::confirm()
{
    // An empty code means no class was picked since this opening; the dialog shows a hint and
    // stays open instead of returning.
    if (m_code.isEmpty()) {
        Dialogs::messages().information(u"请选择商品类别！"_s);
        return;
    }
    // Set before accept() so the value is already readable when the opener regains control.
    m_result = m_code;
    accept();
}

// ---- Batch delete -----------------------------------------------------------------------

TF_Spxxgl_Dele::TF_Spxxgl_Dele(QWidget *parent)
    : FormDialog(parent), m_count(new QLabel(this)), m_result(new QPlainTextEdit(this))
{
    setObjectName(u"TF_Spxxgl_Dele"_s);
    setWindowTitle(u"批量删除商品"_s);
    // The box only displays the lines returned by the delete call; the operator cannot edit them.
    m_result->setReadOnly(true);
    auto *ok = new QPushButton(u"确认删除(F5)"_s, this);
    auto *quit = new QPushButton(u"退出(Esc)"_s, this);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(u"选择商品个数："_s, this));
    count->addWidget(m_count, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(count);
    layout->addWidget(new QLabel(u"已经发生业务的商品不会删除，"_s, this));
    layout->addWidget(new QLabel(u"商品删除之后无法恢复，"_s, this));
    layout->addWidget(new QLabel(u"请确认无误后点击“确认删除”按钮。"_s, this));
    layout->addWidget(new QLabel(u"删除结果提示"_s, this));
    layout->addWidget(m_result, 1);
    layout->addLayout(buttonRow(ok, quit));
    resize(460, 380);
    connect(ok, &QPushButton::clicked, this, &TF_Spxxgl_Dele::confirm);
    connect(quit, &QPushButton::clicked, this, &TF_Spxxgl_Dele::reject);
}

void TF_Spxxgl_Dele::setItems(const QList<GoodsRecords::BatchItem> &items)
{
    // The item list stays fixed for every confirm until the opener calls setItems again.
    m_items = items;
    m_count->setText(QString::number(items.size()));
}

void TF_Spxxgl_Dele::formActivate()
{
    m_result->clear();
    // Each opening starts with an empty result box and a zero total.
    m_deleted = 0;
}

bool TF_Spxxgl_Dele::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        confirm();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void TF_Spxxgl_Dele::confirm()
{
    // Nothing is deleted unless the operator answers Yes; any other answer returns silently.
    if (Dialogs::messages().question(GoodsRecords::Texts::confirmBatchDelete) != Dialogs::Answer::Yes)
        return;
    // Cleared before the call, so that an exception leaves an empty box rather than the previous
    // run's lines.
    m_result->clear();
    try {
        const GoodsRecords::BatchDeleted done = GoodsRecords::deleteGoodsBatch(m_items);
        m_result->setPlainText(done.lines.join(u'\n'));
        // Added rather than assigned, because confirm can run several times in one opening and
        // deleted() reports the sum: for example, runs deleting 3 and then 0 give 3. The dialog
        // does not close after deleting.
        m_deleted += done.deleted;
        Dialogs::messages().information(GoodsRecords::Texts::batchSummary(done.deleted));
    } catch (...) {
        // On an exception the count is unchanged and the dialog stays open.
        Errors::handle(std::current_exception());
    }
}

// ---- Short code ---------------------------------------------------------------------------

TF_Spxxgl_JmModi::TF_Spxxgl_JmModi(QWidget *parent)
    : FormDialog(parent), m_name(new QLabel(this)), m_edit(new FilteredLineEdit(this))
{
    setObjectName(u"TF_Spxxgl_JmModi"_s);
    setWindowTitle(u"简码修改"_s);
    m_edit->setObjectName(u"tjm"_s);
    // Caps the short code at 20 characters; the dialog applies no other check before saving.
    m_edit->setMaxLength(20);
    auto *ok = new QPushButton(u"保存(F5)"_s, this);
    auto *quit = new QPushButton(u"退出(Esc)"_s, this);
    auto *form = new QFormLayout;
    form->addRow(u"商品名称："_s, m_name);
    form->addRow(u"名称简码："_s, m_edit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(ok, quit));
    connect(ok, &QPushButton::clicked, this, &TF_Spxxgl_JmModi::save);
    connect(quit, &QPushButton::clicked, this, &TF_Spxxgl_JmModi::reject);
}

void TF_Spxxgl_JmModi::setGoods(qint64 id, const QString &name, const QString &shortCode)
{
    // m_id chooses the goods row that save() writes; the edit box is prefilled with the current
    // short code.
    m_id = id;
    m_name->setText(name);
    m_edit->setText(shortCode);
}

void TF_Spxxgl_JmModi::formActivate()
{
    // m_saved is reset at each opening, so saved() reflects only this opening.
    m_saved = false;
}

bool TF_Spxxgl_JmModi::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        save();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void TF_Spxxgl_JmModi::save()
{
    try {
        // The text is passed exactly as typed, including an empty string.
        GoodsRecords::setShortCode(m_id, m_edit->text());
    } catch (...) {
        Errors::handle(std::current_exception());
        // On failure m_saved stays false and the dialog stays open for another try.
        return;
    }
    m_saved = true;
    accept();
}

// ---- Wholesale prices -----------------------------------------------------------------------

TF_Spxxgl_Pfj::TF_Spxxgl_Pfj(QWidget *parent)
    : FormDialog(parent), m_className(new QLabel(this)), m_target(new QComboBox(this)),
      m_base(new QComboBox(this)), m_ratio(new QDoubleSpinBox(this)), m_range(new QComboBox(this))
{
    setObjectName(u"TF_Spxxgl_Pfj"_s);
    setWindowTitle(u"批量定义批发价"_s);
    m_target->setObjectName(u"comJb"_s);
    m_base->setObjectName(u"comJs"_s);
    m_ratio->setObjectName(u"tjgbl"_s);
    m_range->setObjectName(u"comFw"_s);
    // Each target item stores its price column as item data, and save() reads currentData rather
    // than the caption.
    for (const GoodsRecords::PriceColumn &c : GoodsRecords::wholesaleTargets())
        m_target->addItem(c.caption, c.column);
    m_ratio->setDecimals(4);
    // Four decimals and a range of 0 to 1000 allow ratios such as 0.8500 or 1.2000.
    m_ratio->setRange(0, 1000);
    // save() relies on this order: index 0 limits the update to the current class, and index 1
    // covers all goods.
    m_range->addItems({u"当前类别"_s, u"全部商品"_s});
    auto *ok = new QPushButton(u"保存(F5)"_s, this);
    auto *quit = new QPushButton(u"退出(Esc)"_s, this);
    auto *form = new QFormLayout;
    form->addRow(new QLabel(u"批发价=预设售价 X 0.xxxx 的格式"_s, this));
    form->addRow(u"当前类别："_s, m_className);
    form->addRow(u"批发价："_s, m_target);
    form->addRow(u"基准价："_s, m_base);
    form->addRow(u"比例："_s, m_ratio);
    form->addRow(u"范围："_s, m_range);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(ok, quit));
    connect(ok, &QPushButton::clicked, this, &TF_Spxxgl_Pfj::save);
    connect(quit, &QPushButton::clicked, this, &TF_Spxxgl_Pfj::reject);
}

void TF_Spxxgl_Pfj::setCurrentClass(const QString &code, const QString &name)
{
    m_code = code;
    m_className->setText(name);
}

void TF_Spxxgl_Pfj::formActivate()
{
    m_saved = false;
    m_target->setCurrentIndex(0);
    // The bases follow the operator of this opening: without the cost right
    // no cost can be copied into a price he may read. Each item carries its
    // column, so the list's order means nothing to the save.
    const bool showCost = Session::isTrue(Session::state().rightShowCost);
    // Rebuilt at each opening, because the right checked below belongs to whoever is signed in at
    // that moment.
    m_base->clear();
    for (const GoodsRecords::PriceColumn &c : GoodsRecords::wholesaleBases()) {
        if (showCost || !c.cost)
            m_base->addItem(c.caption, c.column);
    }
    m_base->setCurrentIndex(0);
    m_range->setCurrentIndex(0);
    // A ratio of 1 is the starting value, which would make the target equal to the base.
    m_ratio->setValue(1);
}

bool TF_Spxxgl_Pfj::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        save();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void TF_Spxxgl_Pfj::save()
{
    try {
        // For example, with the range at "当前类别" the class code from setCurrentClass is passed, and
        // with "全部商品" nullopt is passed. The column names come from item data, and the ratio comes
        // from the spin box as shown.
        GoodsRecords::setWholesalePrices(m_target->currentData().toString(),
                                         m_base->currentData().toString(), m_ratio->value(),
                                         m_range->currentIndex() == 0 ? std::optional<QString>(m_code)
                                                                     : std::nullopt);
    } catch (...) {
        Errors::handle(std::current_exception());
        // On failure m_saved stays false and the dialog stays open.
        return;
    }
    m_saved = true;
    accept();
}
