/*
 * Builds the editor for one lookup table, regions or supplier types, as a RecordList from a
 * descriptor, then rearranges its body: the grid moves onto a tab page and an inline entry panel,
 * hidden at first, sits below it. "添加" and "修改" set the entry mode and open the panel through
 * setBtnStatus(0); "确定" (saveEntry) checks the name, writes through Lookups, reloads on the saved
 * key and returns to the idle state. Deletion asks for refusals before asking the user, and the
 * outer "退出" hands back the focused supplier type.
 */
#include "lookupeditors.h"

#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "writeback.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
using Lookups::Table;
} // namespace

// Static because the constructor passes its result to the RecordList base before the object
// exists. Only the region table gets the initials column and the search box; both tables get code,
// name and a tick-formatted default column.
RecordList::Descriptor LookupEditor::describe(Table table)
{
    const Lookups::Def &def = Lookups::def(table);
    const bool zone = table == Table::Zone;
    Descriptor d;
    d.formName = zone ? u"TF_Zone"_s : u"TF_Ghsgl_Type"_s;
    d.caption = u"基本资料设置"_s;
    d.size = QSize(520, 420);
    d.read = [table] { return Lookups::rows(table); };
    d.keyField = def.codeColumn;
    d.columns = {{.field = def.codeColumn, .caption = u"编号"_s, .width = 80},
                 {.field = def.nameColumn, .caption = zone ? u"所属地区"_s : u"供货商类型"_s, .width = 160}};
    if (zone)
        d.columns << Grid::Column{.field = u"z_jm"_s, .caption = u"简码"_s, .width = 80};
    d.columns << Grid::Column{.field = def.defaultColumn, .caption = u"默认选择"_s, .width = 70,
                              .format = Grid::Format::Tick};
    if (zone) {
        d.hasSearch = true;
        d.search.label = u"输入地区信息查询："_s;
        d.search.fields = {u"z_sn"_s, u"z_name"_s, u"z_jm"_s};
        d.search.editName = u"tKey"_s;
    }
    Action add = addAction(u"添加"_s);
    add.objectName = u"btnAdd"_s;
    Action modify = modifyAction();
    modify.objectName = u"btnModi"_s;
    Action remove = deleteAction();
    remove.objectName = u"btnDel"_s;
    // The cast holds because describe is private and feeds only LookupEditor's own constructor.
    Action exit{u"btnExit"_s, u"退出"_s, Action::Kind::Custom, 0, false,
                [](RecordList &list) { static_cast<LookupEditor &>(list).exitWithWriteBack(); }, {}};
    d.actions = {add, modify, remove, exit};
    // A double click runs the "修改" action, so it opens the entry panel like the button does.
    d.doubleClickAction = u"btnModi"_s;
    d.deleteQuestion = def.deleteQuestion;
    return d;
}

LookupEditor::LookupEditor(Table table, QWidget *parent)
    : RecordList(describe(table), parent)
    , m_table(table)
{
    const bool zone = table == Table::Zone;
    // The grid sits on a page of its own, whose tab names the table kept.
    auto *pages = new QTabWidget(this);
    pages->setObjectName(u"cxPage"_s);
    auto *page = new QWidget(pages);
    page->setObjectName(u"cxTab1"_s);
    auto *pageLayout = new QVBoxLayout(page);
    // The grid must leave bodyLayout before it is added to the page; the tabs then go in at index
    // 0 with stretch 1, so they sit on top and take the spare height.
    bodyLayout()->removeWidget(grid());
    pageLayout->addWidget(grid());
    pages->addTab(page, zone ? u"所属地区设置"_s : u"供货商类型设置"_s);
    bodyLayout()->insertWidget(0, pages, 1);

    m_panel = new QWidget(this);
    m_panel->setObjectName(u"RzPanel_Operate"_s);
    auto *row = new QHBoxLayout(m_panel);
    row->addWidget(new QLabel(zone ? u"所属地区："_s : u"供货商类型："_s, m_panel));
    if (zone)
        m_name = new QLineEdit(m_panel);
    else
        m_name = new FilteredLineEdit(m_panel);
    m_name->setObjectName(u"tname"_s);
    // The name box's limit comes from the table's definition, the same one checkName is given on
    // save.
    m_name->setMaxLength(Lookups::def(table).maxLength);
    row->addWidget(m_name);
    m_default = new QCheckBox(u"默认选择"_s, m_panel);
    m_default->setObjectName(u"chkDefault"_s);
    row->addWidget(m_default);
    auto *ok = new QPushButton(u"确定"_s, m_panel);
    ok->setObjectName(u"btnSave"_s);
    auto *cancel = new QPushButton(u"退出"_s, m_panel);
    cancel->setObjectName(u"btnCancel"_s);
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, [this] { saveEntry(); });
    // The panel's "退出" only returns to the idle state; m_mode keeps its value until the next add
    // or modify sets it again.
    connect(cancel, &QPushButton::clicked, this, [this] { setBtnStatus(1); });
    bodyLayout()->addWidget(m_panel);
    m_panel->hide();
    // Only the region editor has a search edit (hasSearch); every change of its text reruns
    // searchKeys.
    if (searchEdit())
        connect(searchEdit(), &QLineEdit::textChanged, this, [this] { searchKeys(); });
}

void LookupEditor::formActivate()
{
    if (searchEdit())
        searchEdit()->clear();
    // Resetting the mode on each activation means a panel left open before closing cannot be saved
    // as the earlier add or modify.
    m_mode = EntryMode::None;
    RecordList::formActivate();
}

void LookupEditor::setBtnStatus(int flag)
{
    // Any flag other than 1 counts as editing: "添加" and "修改" are disabled and the panel shows;
    // "删除" is left as it was.
    const bool idle = flag == 1;
    button(u"btnAdd"_s)->setEnabled(idle);
    button(u"btnModi"_s)->setEnabled(idle);
    m_panel->setVisible(!idle);
}

void LookupEditor::setModiValue()
{
    const Db::Rows current = currentRecord();
    // With no focused row nothing changes, neither the mode nor the panel.
    if (current.isEmpty())
        return;
    m_mode = EntryMode::Modi;
    const Lookups::Def &def = Lookups::def(m_table);
    m_name->setText(current.at(0).text(def.nameColumn));
    m_default->setChecked(current.at(0).integer(def.defaultColumn) != 0);
    setBtnStatus(0);
    m_name->setFocus();
}

void LookupEditor::addRecord()
{
    m_mode = EntryMode::Add;
    m_name->clear();
    m_default->setChecked(false);
    setBtnStatus(0);
    m_name->setFocus();
}

void LookupEditor::modifyRecord()
{
    setModiValue();
}

bool LookupEditor::saveEntry()
{
    // A refusal from checkName is shown and nothing is written; the panel stays open for
    // correction.
    if (const auto refusal = Lookups::checkName(m_table, m_name->text())) {
        Dialogs::messages().information(*refusal);
        return false;
    }
    QVariant key;
    const Db::Rows current = currentRecord();
    // The code of the focused row is read before the write; an add does not use it, since it takes
    // the key Lookups::add returns.
    const QString code = current.isEmpty() ? QString()
                                           : current.at(0).text(Lookups::def(m_table).codeColumn);
    const bool saved = Errors::guard([&] {
        if (m_mode == EntryMode::Add)
            key = Lookups::add(m_table, m_name->text(), m_default->isChecked());
        else {
            Lookups::modify(m_table, code, m_name->text(), m_default->isChecked());
            key = code;
        }
    });
    // When the guarded write fails the panel stays open and the list is not reloaded.
    if (!saved)
        return false;
    // reload(key) refocuses the written row: after modifying code "03", the list reloads and lands
    // on "03" again.
    reload(key);
    setBtnStatus(1);
    return true;
}

void LookupEditor::deleteRecord()
{
    const Db::Rows current = currentRecord();
    if (current.isEmpty())
        return;
    const QString code = current.at(0).text(Lookups::def(m_table).codeColumn);
    // The refusal check runs before the question, so a row that cannot go is never offered for
    // deletion.
    if (const auto refusal = Lookups::checkDelete(m_table, code)) {
        Dialogs::messages().information(*refusal);
        return;
    }
    if (Dialogs::messages().question(Lookups::def(m_table).deleteQuestion) != Dialogs::Answer::Yes)
        return;
    // Reloaded without a key, since the deleted row cannot be refocused.
    if (Errors::guard([&] { Lookups::remove(m_table, code); }))
        reload();
}

void LookupEditor::exitWithWriteBack()
{
    // Only the supplier type editor writes back, taking gt_name of the focused row or an empty
    // name when there is none; the region editor just closes.
    if (m_table == Table::SupplierType) {
        const Db::Rows current = currentRecord();
        WriteBack::writeBack(WriteBack::Picker::SupplierType, m_caller,
                             current.isEmpty() ? QString() : current.at(0).text(u"gt_name"_s));
    }
    accept();
}
