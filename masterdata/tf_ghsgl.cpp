/*
 * Describes the supplier window, its add and modify editors, and the partner dialogs and commands
 * that the supplier and customer windows share. Each editor and list is built from a Descriptor
 * made of field tables and lambdas that RecordEditor and RecordList run, so the behaviour here is
 * data plus callbacks. Partners::def(kind) supplies the column names for a kind, which lets one
 * routine serve both kinds. The short code and search dialogs clear their result in formActivate
 * and set it only on save, and their openers read it after FormRegistry::open returns.
 */
#include "tf_ghsgl.h"

#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "listprint.h"
#include "services/lookups.h"
#include "tf_khbj.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {

using Partners::Kind;

// The first entry has empty text so the combo can show no type; after it comes one entry per
// SupplierType row, taken from gt_name.
QList<Combos::Item> supplierTypes()
{
    QList<Combos::Item> items{{QString(), {}}};
    for (const Db::Row &r : Lookups::rows(Lookups::Table::SupplierType))
        items << Combos::Item{r.text(u"gt_name"_s), {}};
    return items;
}

// Gathers the editor's widgets into a Party for add or modify; an empty or non-numeric opening
// amount converts to 0.
Partners::Party partyOf(const RecordEditor &e)
{
    Partners::Party p;
    p.name = e.text(u"ghs_name"_s);
    p.typeName = e.text(u"comType"_s);
    p.zone = e.text(u"tZone"_s);
    p.telephone = e.text(u"ghs_tele"_s);
    p.contact = e.text(u"ghs_lxr"_s);
    p.amount = e.text(u"ghs_lwje"_s).toDouble();
    p.isDefault = e.checked(u"chkDefault"_s);
    p.forbid = e.checked(u"chkForbid"_s);
    p.address = e.text(u"ghs_address"_s);
    p.note = e.text(u"ghs_note"_s);
    return p;
}

// Gives the record's id only in modify mode with a record loaded, and 0 otherwise, so an add never
// passes an existing id to the duplicate check.
qint64 idOf(const RecordEditor &e)
{
    return e.mode() == RecordEditor::Mode::Modify && e.hasRecord() ? e.record().integer(u"id"_s) : 0;
}

} // namespace

// Serves both editors: the mode picks the form name and caption, and every other field, check and
// save lambda is shared. The Modi editor calls this with Mode::Modify.
RecordEditor::Descriptor TF_Ghsgl_Add::describe(Mode mode)
{
    using K = Field::Kind;
    const bool add = mode == Mode::Add;
    Descriptor d;
    d.formName = add ? u"TF_Ghsgl_Add"_s : u"TF_Ghsgl_Modi"_s;
    d.caption = add ? u"添加供货商"_s : u"修改供货商"_s;
    d.fieldColumns = 2;
    d.fields = {
        {.label = u"供货商名称："_s, .objectName = u"ghs_name"_s, .column = u"ghs_name"_s, .maxLength = 64},
        {.label = u"供货商类型："_s, .objectName = u"comType"_s, .kind = K::Combo, .column = u"gt_name"_s,
         .items = supplierTypes},
        {.label = u"所属地区："_s, .objectName = u"tZone"_s, .column = u"z_name"_s, .maxLength = 16},
        {.label = u"联系电话："_s, .objectName = u"ghs_tele"_s, .column = u"ghs_tele"_s, .maxLength = 32},
        {.label = u"联系人："_s, .objectName = u"ghs_lxr"_s, .column = u"ghs_lxr"_s, .maxLength = 16},
        {.label = u"期初应付："_s, .objectName = u"ghs_lwje"_s, .kind = K::Money, .column = u"ghs_lwje"_s,
         .decimals = 2},
        {.label = u"默认供货商"_s, .objectName = u"chkDefault"_s, .kind = K::Check, .column = u"ghs_default"_s},
        {.label = u"禁用"_s, .objectName = u"chkForbid"_s, .kind = K::Check, .column = u"ghs_forbid"_s},
        {.label = u"联系地址："_s, .objectName = u"ghs_address"_s, .column = u"ghs_address"_s, .maxLength = 64},
        {.label = u"备        注："_s, .objectName = u"ghs_note"_s, .kind = K::Memo, .column = u"ghs_note"_s,
         .maxLength = 255},
    };
    // The opening amount comes last.
    d.tabOrder = {u"ghs_name"_s, u"comType"_s,   u"tZone"_s,       u"ghs_lxr"_s,  u"ghs_tele"_s,
                  u"chkDefault"_s, u"chkForbid"_s, u"ghs_address"_s, u"ghs_note"_s, u"ghs_lwje"_s};
    // Runs as the editor opens. In modify mode the row is read again by ghs_sn; if that read
    // returns nothing, the row the opener passed stays in place.
    d.prepare = [](RecordEditor &e) {
        if (e.mode() == Mode::Modify && e.hasRecord()) {
            // The row may come from another window's list: read it afresh.
            const Db::Rows fresh = Partners::record(Kind::Supplier, e.record().text(u"ghs_sn"_s));
            if (!fresh.isEmpty())
                e.setRecord(fresh);
            // In modify mode the opening payable can be edited only when Partners::openingEditable
            // allows it for this supplier; in add mode it is always editable.
            e.field(u"ghs_lwje"_s)->setEnabled(
                Partners::openingEditable(Kind::Supplier, e.record().text(u"ghs_sn"_s)));
        } else {
            e.field(u"ghs_lwje"_s)->setEnabled(true);
        }
        e.field(u"ghs_name"_s)->setFocus();
    };
    // A refusal from checkName wins; the duplicate-name question is asked only for a name that
    // passes that check, and it is added to the questions instead of refusing.
    d.check = [](RecordEditor &e) {
        Check c;
        const QString name = e.text(u"ghs_name"_s);
        if (const auto refusal = Partners::checkName(Kind::Supplier, name))
            c.refusal = *refusal;
        else if (const auto question = Partners::duplicateQuestion(Kind::Supplier, name, idOf(e)))
            c.questions << *question;
        return c;
    };
    // Turns the optional refusal into a string, with no refusal becoming an empty one; only the
    // name rule is applied here, and the duplicate question is not.
    d.validate = [](RecordEditor &e) {
        return Partners::checkName(Kind::Supplier, e.text(u"ghs_name"_s)).value_or(QString());
    };
    // Add mode stores the key that Partners::add returns; modify mode keeps the record's ghs_sn as
    // the saved key.
    d.save = [](RecordEditor &e) {
        if (e.mode() == Mode::Add) {
            e.setSavedKey(Partners::add(Kind::Supplier, partyOf(e)));
        } else {
            const QString code = e.record().text(u"ghs_sn"_s);
            Partners::modify(Kind::Supplier, code, partyOf(e));
            e.setSavedKey(code);
        }
    };
    return d;
}

TF_Ghsgl_Add::TF_Ghsgl_Add(QWidget *parent)
    : PartnerEditor(Kind::Supplier, Mode::Add, describe(Mode::Add), parent)
{
}

// Uses the same descriptor as the add editor in Modify mode, so both forms stay alike apart from
// name, caption and the mode branches.
TF_Ghsgl_Modi::TF_Ghsgl_Modi(QWidget *parent)
    : PartnerEditor(Kind::Supplier, Mode::Modify, TF_Ghsgl_Add::describe(Mode::Modify), parent)
{
}

// Rows are keyed by ghs_sn, and the search box filters over the six fields listed below.
RecordList::Descriptor TF_Ghsgl::describe()
{
    Descriptor d;
    d.formName = u"TF_Ghsgl"_s;
    d.caption = u"供货商信息"_s;
    d.size = QSize(860, 520);
    d.read = [] { return Partners::rows(Kind::Supplier); };
    d.keyField = u"ghs_sn"_s;
    // The code column's footer shows the fixed caption "记录数" and the name column's footer shows
    // the row count, so together they read as a labelled count.
    d.columns = {
        {.field = u"ghs_sn"_s, .caption = u"编号"_s, .format = Grid::Format::Text,
         .footer = {Grid::Footer::Kind::Text, u"记录数"_s}},
        {.field = u"ghs_name"_s, .caption = u"供货商名称"_s, .width = 160, .footer = {Grid::Footer::Kind::Count}},
        {.field = u"ghs_lxr"_s, .caption = u"联系人"_s},
        {.field = u"ghs_tele"_s, .caption = u"联系电话"_s, .width = 100, .format = Grid::Format::Text},
        {.field = u"gt_name"_s, .caption = u"供货商类型"_s},
        {.field = u"z_name"_s, .caption = u"所属地区"_s},
        {.field = u"ghs_lwje"_s, .caption = u"我方应付金额"_s, .width = 100, .format = Grid::Format::Money},
        {.field = u"ghs_address"_s, .caption = u"联系地址"_s, .width = 160},
        {.field = u"ghs_default"_s, .caption = u"默认供货商"_s, .format = Grid::Format::Tick},
        {.field = u"ghs_forbid"_s, .caption = u"禁用"_s, .width = 50, .format = Grid::Format::Tick},
        {.field = u"ghs_jm"_s, .caption = u"简码"_s},
        {.field = u"ghs_note"_s, .caption = u"备注"_s, .width = 160},
    };
    d.hasSearch = true;
    d.search.label = u"请输入供货商的相关信息进行查询："_s;
    d.search.fields = {u"ghs_sn"_s, u"ghs_name"_s, u"ghs_jm"_s, u"ghs_lxr"_s, u"ghs_tele"_s, u"ghs_address"_s};
    d.search.note = u"(被“禁用”的供货商，做采购操作时将不再显示)"_s;
    describePartnerCommands(d, Kind::Supplier);
    return d;
}

TF_Ghsgl::TF_Ghsgl(QWidget *parent)
    : RecordList(describe(), parent)
{
}

// Builds the short code dialog; the 20-character limit caps what save can return.
TF_Ghsgl_Jm::TF_Ghsgl_Jm(QWidget *parent)
    : FormDialog(parent), m_name(new QLabel(this)), m_edit(new FilteredLineEdit(this))
{
    setObjectName(u"TF_Ghsgl_Jm"_s);
    setWindowTitle(u"修改简码"_s);
    m_name->setObjectName(u"lName"_s);
    m_edit->setObjectName(u"tjm"_s);
    m_edit->setMaxLength(20);
    auto *ok = new QPushButton(u"保存(F5)"_s, this);
    ok->setObjectName(u"btnSave"_s);
    auto *quit = new QPushButton(u"退出(Esc)"_s, this);
    quit->setObjectName(u"btnExit"_s);
    auto *form = new QFormLayout;
    form->addRow(m_name);
    form->addRow(u"简        码："_s, m_edit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TF_Ghsgl_Jm::save);
    connect(quit, &QPushButton::clicked, this, &TF_Ghsgl_Jm::reject);
}

void TF_Ghsgl_Jm::setPartner(const QString &name, const QString &shortCode)
{
    m_name->setText(name);
    m_edit->setText(shortCode);
}

// Clearing the result on each opening keeps an earlier save from being read as this opening's
// answer, so leaving by Esc or the exit button gives none.
void TF_Ghsgl_Jm::formActivate()
{
    m_result.reset();
    m_edit->setFocus();
}

bool TF_Ghsgl_Jm::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        save();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

// Even an empty text becomes a result, which the opener then stores as the new short code.
void TF_Ghsgl_Jm::save()
{
    m_result = m_edit->text();
    accept();
}

// Nothing happens when the list has no current row. Column names come from the kind's Def, so the
// same code reads ghs_ or kh_ fields.
void editPartnerShortCode(RecordList &list, Partners::Kind kind)
{
    const Db::Rows row = list.currentRecord();
    if (row.isEmpty())
        return;
    const Partners::Def &d = Partners::def(kind);
    const QString code = row[0].text(d.column(u"sn"_s));
    FormRegistry &forms = FormRegistry::instance();
    forms.open(u"TF_Ghsgl_Jm"_s, [&](FormDialog &form) {
        static_cast<TF_Ghsgl_Jm &>(form).setPartner(row[0].text(d.column(u"name"_s)),
                                                    row[0].text(d.column(u"jm"_s)));
    });
    // The dialog is looked up by key after open returns; no result means the user left without
    // saving, and then nothing is written.
    const auto typed = forms.form<TF_Ghsgl_Jm>(u"TF_Ghsgl_Jm"_s)->result();
    if (!typed)
        return;
    // When setShortCode fails, the error goes to Errors::handle and the list is not reloaded.
    try {
        Partners::setShortCode(kind, code, *typed);
    } catch (...) {
        Errors::handle(std::current_exception());
        return;
    }
    list.reload();
}

namespace {
// Each box pairs a column suffix, turned into the kind's column by Def::column, with a caption and
// a length limit; the order of this table is the order of m_edits.
struct PartnerSearchBox { const char16_t *suffix; const char16_t *caption; int maxLength; };
constexpr const char *searchFieldProperty = "searchField";
const PartnerSearchBox searchBoxes[] = {
    {u"name", u"名称：", 64}, {u"lxr", u"联系人：", 16}, {u"tele", u"联系电话：", 32}, {u"address", u"联系地址：", 64}};
} // namespace

// One dialog class serves both kinds; the kind sets the object name, the title and the box names.
PartnerSearch::PartnerSearch(Partners::Kind kind, QWidget *parent)
    : FormDialog(parent), m_kind(kind), m_type(new QComboBox(this)), m_zone(new QComboBox(this))
{
    const bool supplier = kind == Kind::Supplier;
    const Partners::Def &d = Partners::def(kind);
    setObjectName(supplier ? u"TF_Ghsgl_Search"_s : u"TF_Khgl_Search"_s);
    setWindowTitle(supplier ? u"供货商查找"_s : u"客户查找"_s);
    auto *form = new QFormLayout;
    for (const PartnerSearchBox &box : searchBoxes) {
        auto *edit = new QLineEdit(this);
        // The customer dialog's boxes are named tname, tlxr ...; each
        // filters the partner column of its suffix.
        const QString suffix = QString::fromUtf16(box.suffix);
        edit->setObjectName(supplier ? d.column(suffix) : u"t"_s + suffix);
        // The filtered column is stored on the widget itself, and save reads it from there, so box
        // names can differ between kinds.
        edit->setProperty(searchFieldProperty, d.column(suffix));
        edit->setMaxLength(box.maxLength);
        m_edits << edit;
        const QString caption = QString::fromUtf16(box.caption);
        const bool isName = QStringView(box.suffix) == u"name";
        form->addRow(isName ? (supplier ? u"供货商"_s : u"客户"_s) + caption : caption, edit);
    }
    m_type->setObjectName(u"comType"_s);
    m_zone->setObjectName(u"comZone"_s);
    form->addRow(supplier ? u"供货商类型："_s : u"客户类型："_s, m_type);
    form->addRow(u"所属地区："_s, m_zone);
    auto *ok = new QPushButton(u"确定(F5)"_s, this);
    ok->setObjectName(u"btnOK"_s);
    auto *quit = new QPushButton(u"取消(Esc)"_s, this);
    quit->setObjectName(u"btnCancel"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &PartnerSearch::save);
    connect(quit, &QPushButton::clicked, this, &PartnerSearch::reject);
}

// Finds a box by object name with a linear scan; the result is nullptr when no box has that name.
QLineEdit *PartnerSearch::edit(const QString &objectName) const
{
    for (QLineEdit *e : m_edits)
        if (e->objectName() == objectName)
            return e;
    return nullptr;
}

// Every opening clears the boxes and refills both combos from the tables, so the criteria do not
// carry over and new types or regions appear. Each combo gets a blank first entry that stands for
// no criterion.
void PartnerSearch::formActivate()
{
    m_result.reset();
    for (QLineEdit *e : m_edits)
        e->clear();
    m_type->clear();
    m_type->addItem(QString());
    if (m_kind == Kind::Supplier) {
        for (const Db::Row &r : Lookups::rows(Lookups::Table::SupplierType))
            m_type->addItem(r.text(u"gt_name"_s));
    } else {
        for (const Db::Row &r : Partners::customerTypes())
            m_type->addItem(r.text(u"kt_name"_s));
    }
    m_zone->clear();
    m_zone->addItem(QString());
    for (const Db::Row &r : Lookups::rows(Lookups::Table::Zone))
        m_zone->addItem(r.text(u"z_name"_s));
    m_edits.first()->setFocus();
}

bool PartnerSearch::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        save();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

// Only boxes with non-blank trimmed text add a Contains criterion. If every box is blank the
// result is an empty list rather than none, and the dialog is still accepted.
void PartnerSearch::save()
{
    QList<Grid::Criterion> criteria;
    for (QLineEdit *e : m_edits)
        if (!e->text().trimmed().isEmpty())
            criteria << Grid::Criterion{e->property(searchFieldProperty).toString(), Grid::Criterion::Op::Contains,
                                        e->text().trimmed()};
    // The list shows the type table's name of a customer's type.
    const QString typeField = m_kind == Kind::Supplier ? u"gt_name"_s : u"ktname"_s;
    if (!m_type->currentText().trimmed().isEmpty())
        criteria << Grid::Criterion{typeField, Grid::Criterion::Op::Contains, m_type->currentText().trimmed()};
    if (!m_zone->currentText().trimmed().isEmpty())
        criteria << Grid::Criterion{u"z_name"_s, Grid::Criterion::Op::Contains, m_zone->currentText().trimmed()};
    m_result = criteria;
    accept();
}

// No result means the dialog was cancelled and the list stays as it is; an empty list clears the
// search box and shows every row, as "全部" does.
void searchPartners(RecordList &list, Partners::Kind kind)
{
    const QString key = kind == Kind::Supplier ? u"TF_Ghsgl_Search"_s : u"TF_Khgl_Search"_s;
    FormRegistry &forms = FormRegistry::instance();
    forms.open(key);
    const auto criteria = forms.form<PartnerSearch>(key)->result();
    if (!criteria)
        return;
    if (criteria->isEmpty()) {
        list.searchEdit()->clear();
        list.searchKeys();
        return;
    }
    // For example, name "李" and region "华东" give two Contains criteria joined with AND, so a row
    // must match both.
    list.grid()->setFilter(*criteria, Grid::Combine::And);
}

// The template key depends on the kind; the grid supplies the rows that are shown.
void printPartners(RecordList &list, Partners::Kind kind)
{
    ListPrint::preview(kind == Kind::Supplier ? u"ghsxx"_s : u"khxx"_s, *list.grid(), u"frxDBDataset1"_s, {},
                       &list);
}

// Fills the toolbar actions, the editors, the popup and the delete hooks of a partner list for the
// given kind. The sn and forbid column names are resolved once and captured by the lambdas.
void describePartnerCommands(RecordList::Descriptor &d, Kind kind)
{
    using Action = RecordList::Action;
    const bool supplier = kind == Kind::Supplier;
    const QString sn = Partners::def(kind).column(u"sn"_s);
    const QString forbid = Partners::def(kind).column(u"forbid"_s);
    const Action search{u"btn_Search"_s, u"查找"_s, Action::Kind::Custom, 0, false,
                        [kind](RecordList &list) { searchPartners(list, kind); }, {}};
    const Action print{u"btn_Print"_s, u"打印"_s, Action::Kind::Custom, 0, true,
                       [kind](RecordList &list) { printPartners(list, kind); }, {}};
    // The import wizard reads a spreadsheet into the kind's table.
    const QString importKey = supplier ? u"TF_Ghsgl_Import"_s : u"TF_Khgl_Import"_s;
    // The list is reloaded only when openIfBuilt returns true.
    const Action import{u"btn_Import"_s, u"导入"_s, Action::Kind::Custom, 0, false,
                        [importKey](RecordList &list) {
                            if (FormRegistry::instance().openIfBuilt(importKey))
                                list.reload();
                        },
                        {}};
    const Action exportRows{u"btn_Export"_s, u"导出"_s, Action::Kind::Custom, 0, true,
                            [](RecordList &list) { list.grid()->exportWithDialog(); }, {}};
    // The two kinds differ only in the customer's "报价" action placed after delete, and in the
    // order of import and print.
    if (supplier) {
        d.actions = {RecordList::addAction(), RecordList::modifyAction(), RecordList::deleteAction(), search,
                     print, import, exportRows, RecordList::exitAction()};
    } else {
        const Action prices{u"btn_Khbj"_s, u"报价"_s, Action::Kind::Custom, 0, true,
                            [](RecordList &list) { showCustomerPrices(list); }, {}};
        d.actions = {RecordList::addAction(), RecordList::modifyAction(), RecordList::deleteAction(), prices,
                     search, import, print, exportRows, RecordList::exitAction()};
    }
    const QString addKey = supplier ? u"TF_Ghsgl_Add"_s : u"TF_Khgl_Add"_s;
    const QString modifyKey = supplier ? u"TF_Ghsgl_Modi"_s : u"TF_Khgl_Modi"_s;
    // The parent argument is ignored; each call returns the registry's kept editor for the key.
    d.addEditor = [addKey](QWidget *) { return FormRegistry::instance().form<RecordEditor>(addKey); };
    d.modifyEditor = [modifyKey](QWidget *) { return FormRegistry::instance().form<RecordEditor>(modifyKey); };
    // Flips the forbid flag of the current row: a stored 0 sets it forbidden, and any other value
    // clears it. For example ghs_forbid = 1 calls setForbidden(false). The list is then reloaded.
    const auto toggleForbid = [kind, sn, forbid](RecordList &list) {
        const Db::Rows row = list.currentRecord();
        if (row.isEmpty())
            return;
        Partners::setForbidden(kind, row[0].text(sn), row[0].integer(forbid) == 0);
        list.reload();
    };
    // Entries with .action run the toolbar action of that name, and entries with .run call their
    // lambda directly; "全部" clears the search box and searches again.
    d.popup = {
        {.objectName = u"btnRAdd"_s, .caption = u"增加(&S)"_s, .action = u"btn_Add"_s},
        {.objectName = u"btnRModi"_s, .caption = u"修改(&T)"_s, .action = u"btn_Modi"_s},
        {.objectName = u"btnRDel"_s, .caption = u"删除(&U)"_s, .action = u"btn_Dele"_s},
        {.objectName = u"btnRForbid"_s, .caption = u"禁用(&V)"_s, .run = toggleForbid, .checkable = true},
        {.separator = true},
        {.objectName = u"btnRJm"_s, .caption = u"修改简码(&W)"_s,
         .run = [kind](RecordList &list) { editPartnerShortCode(list, kind); }},
        {.separator = true},
        {.objectName = u"btnRSearch"_s, .caption = u"查找(&X)"_s, .action = u"btn_Search"_s},
        {.objectName = u"btnRAll"_s, .caption = u"全部(&Y)"_s, .run = [](RecordList &list) {
             list.searchEdit()->clear();
             list.searchKeys();
         }},
        {.objectName = u"btnRPrint"_s, .caption = u"打印(&Z)"_s, .action = u"btn_Print"_s},
    };
    // Runs before the menu shows, so the forbid tick matches the current row; with no row the tick
    // is cleared.
    d.beforePopup = [forbid](RecordList &list, QMenu &menu) {
        if (auto *tick = menu.findChild<QAction *>(u"btnRForbid"_s)) {
            const Db::Rows row = list.currentRecord();
            tick->setChecked(!row.isEmpty() && row[0].integer(forbid) != 0);
        }
    };
    // The guard returns checkDelete's refusal text, or an empty string when deleting is allowed.
    d.deleteGuards = {[kind, sn](const Db::Row &row) {
        return Partners::checkDelete(kind, row.text(sn)).value_or(QString());
    }};
    d.deleteQuestion = Partners::def(kind).deleteQuestion;
    d.deleteRecord = [kind, sn](const Db::Row &row) { Partners::remove(kind, row.text(sn)); };
}
