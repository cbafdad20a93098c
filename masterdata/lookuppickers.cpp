/*
 * Builds the pickers of four code tables from one table of Kind rows: each picker is a RecordList
 * whose descriptor describe builds before the object exists. The caller word and the last text of
 * an add live in shared strings captured by the descriptor's lambdas, so setCallerWord, called
 * after construction, still reaches the add dialog, the delete hook and chooseCurrent. "确定" and a
 * double click run chooseCurrent, which writes the focused name back and closes.
 */
#include "lookuppickers.h"

#include "ledger/commands.h"

#include <QLineEdit>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

using Lookups::Table;
using WriteBack::Picker;

QString nameOfCurrent(const RecordList &list, Table table)
{
    const Db::Rows current = list.currentRecord();
    return current.isEmpty() ? QString() : current.at(0).text(Lookups::def(table).nameColumn);
}

} // namespace

const QList<LookupPicker::Kind> &LookupPicker::kinds()
{
    // Built once; the four flags follow Kind's order canModify, addClearsBox, addWritesBack,
    // deleteWritesBack, so colours (false, true, true, true) clear the add box and write back on
    // add and delete, while departments (true, false, false, false) can be renamed and do neither
    // write-back.
    static const QList<Kind> all = {
        {Table::Color, Picker::Color, u"TF_Color"_s, u"颜色管理"_s, u"编号"_s, u"颜色名称"_s,
         u"TF_Color_Add"_s, u"颜色"_s, u"颜色名称："_s, false, true, true, true},
        {Table::Unit, Picker::Unit, u"TF_Dwgl"_s, u"单位管理"_s, u"编号"_s, u"单位名称"_s,
         u"TF_Dwgl_Add"_s, u"增加单位"_s, u"单位名称："_s, false, true, false, true},
        {Table::Shelf, Picker::Shelf, u"TF_HJxx"_s, u"货架信息"_s, u"货架编号"_s, u"货架名称"_s,
         u"TF_Hjxx_Add"_s, u"增加货架信息"_s, u"货架名称："_s, false, false, false, true},
        {Table::Department, Picker::Department, u"TF_Dept"_s, u"部门管理"_s, u"部门编号"_s, u"部门名称"_s,
         u"TF_Dept_Sele"_s, u"部门信息"_s, u"部门名称："_s, true, false, false, false},
    };
    return all;
}

const LookupPicker::Kind &LookupPicker::kind(const QString &formName)
{
    // A linear search by form name; an unknown name throws std::invalid_argument instead of
    // returning a row.
    for (const Kind &k : kinds())
        if (k.formName == formName)
            return k;
    throw std::invalid_argument("no lookup picker of that name");
}

LookupPicker::LookupPicker(const Kind &kind, QWidget *parent)
    : LookupPicker(kind, std::make_shared<QString>(), parent)
{
}

LookupPicker::LookupPicker(const Kind &kind, std::shared_ptr<QString> caller, QWidget *parent)
    : RecordList(describe(kind, caller, std::make_shared<QString>()), parent)
    , m_kind(kind)
    , m_caller(std::move(caller))
{
}

void LookupPicker::chooseCurrent()
{
    WriteBack::writeBack(m_kind.picker, *m_caller, nameOfCurrent(*this, m_kind.table));
    accept();
}

RecordList::Descriptor LookupPicker::describe(const Kind &kind, const std::shared_ptr<QString> &caller,
                                              const std::shared_ptr<QString> &lastText)
{
    const Lookups::Def &def = Lookups::def(kind.table);
    const Table table = kind.table;
    const Picker picker = kind.picker;

    RecordList::Descriptor d;
    d.formName = kind.formName;
    d.caption = kind.caption;
    d.size = QSize(420, 360);
    d.read = [table] { return Lookups::rows(table); };
    d.keyField = def.codeColumn;
    d.columns = {{.field = def.codeColumn, .caption = kind.codeCaption, .width = 90},
                 {.field = def.nameColumn, .caption = kind.nameCaption, .width = 200}};

    // The cast holds because describe is private and serves only LookupPicker's constructors.
    Action choose{u"btnOK"_s, u"确定"_s, Action::Kind::Custom, 0, false,
                  [](RecordList &list) { static_cast<LookupPicker &>(list).chooseCurrent(); }, {}};
    Action add = addAction();
    add.objectName = u"btnAdd"_s;
    Action remove = deleteAction();
    remove.objectName = u"btnDel"_s;
    Action exit = exitAction();
    exit.objectName = u"btnExit"_s;
    // Buttons run "添加", "修改" (departments only), "删除", "确定", "退出".
    d.actions = {add};
    if (kind.canModify) {
        Action modify = modifyAction();
        modify.objectName = u"btnModi"_s;
        d.actions << modify;
    }
    d.actions << remove << choose << exit;
    d.doubleClickAction = u"btnOK"_s;

    // Turns a refusal of checkDelete into its text and the absence of one into an empty string.
    d.deleteGuards = {[table](const Db::Row &r) {
        return Lookups::checkDelete(table, r.text(Lookups::def(table).codeColumn)).value_or(QString());
    }};
    d.deleteQuestion = def.deleteQuestion;
    d.deleteRecord = [table](const Db::Row &r) { Lookups::remove(table, r.text(Lookups::def(table).codeColumn)); };
    if (kind.deleteWritesBack)
        d.afterDelete = [picker, table, caller](RecordList &list, const Db::Row &) {
            WriteBack::writeBack(picker, *caller, nameOfCurrent(list, table));
        };

    // Copied into locals so the [=] lambdas below capture plain flags; kind itself is also
    // captured by value for its editor strings.
    const bool clears = kind.addClearsBox;
    const bool writes = kind.addWritesBack;
    d.addEditor = [=](QWidget *parent) {
        RecordEditor::Descriptor e;
        e.formName = kind.editorName;
        e.caption = kind.editorCaption;
        e.fields = {{.label = kind.editorLabel, .objectName = u"tname"_s, .column = def.nameColumn,
                     .maxLength = def.maxLength}};
        e.okName = u"btnSave"_s;
        e.okCaption = u"保存(F5)"_s;
        e.cancelName = u"btnExit"_s;
        e.cancelCaption = u"退出(Esc)"_s;
        e.prepare = [clears, lastText](RecordEditor &ed) {
            // Shelves and departments keep the last text of an add.
            if (!clears && ed.mode() == RecordEditor::Mode::Add)
                ed.setText(u"tname"_s, *lastText);
        };
        e.validate = [table](RecordEditor &ed) {
            return Lookups::checkName(table, ed.text(u"tname"_s)).value_or(QString());
        };
        e.save = [table](RecordEditor &ed) {
            const QString typed = ed.text(u"tname"_s);
            if (ed.mode() == RecordEditor::Mode::Add) {
                // An add keeps the key Lookups::add returns; a modification keeps the edited row's
                // code, so the list can refocus the saved row.
                ed.setSavedKey(Lookups::add(table, typed));
            } else {
                const QString code = ed.record().text(Lookups::def(table).codeColumn);
                Lookups::modify(table, code, typed);
                ed.setSavedKey(code);
            }
        };
        e.afterSave = [=](RecordEditor &ed) {
            *lastText = ed.text(u"tname"_s);
            if (writes)
                WriteBack::writeBack(picker, *caller, Lookups::storedName(table, ed.text(u"tname"_s)));
        };
        return new RecordEditor(e, parent);
    };
    return d;
}
