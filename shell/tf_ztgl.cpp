/*
 * Builds the account-set catalogue window from a RecordList descriptor and adds what the generic
 * list lacks. makeDescriptor supplies the grid columns, the add and modify editors, the delete
 * guard and row deletion, and a backup menu whose entries cast the list back to TF_Ztgl. The
 * window opens the catalogue database when activated and closes it after the list closes.
 * deleteRecord wraps the list's delete so that AccountSets::finishDeletes runs afterwards in every
 * case. The backup and restore dialogs are made lazily, parented to the window, and given the
 * current row's name, note and database file before each modal opening.
 */
#include "tf_ztgl.h"

#include "db/datamodule.h"
#include "dialogs.h"
#include "recordeditor.h"
#include "services/accountsets.h"
#include "tf_ztgl_backup.h"

#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both text fields of the editors take at most 32 characters.
constexpr int nameLength = 32;
constexpr int noteLength = 32;

// The add and modify editors share these two fields, both written to the catalogue's zt_name and
// zt_note.
QList<RecordEditor::Field> nameAndNote()
{
    return {
        {.label = u"帐套名称："_s, .objectName = u"tname"_s, .column = u"zt_name"_s,
         .maxLength = nameLength},
        {.label = u"帐套备注："_s, .objectName = u"tnote"_s, .column = u"zt_note"_s,
         .maxLength = noteLength},
    };
}

QString nameRefusal(RecordEditor &e)
{
    // Only a name that is blank after trimming is refused; the empty string returned otherwise
    // lets the save go on.
    return e.text(u"tname"_s).trimmed().isEmpty() ? AccountSets::Texts::nameRequired : QString();
}

RecordEditor *makeAddEditor(QWidget *parent)
{
    RecordEditor::Descriptor d;
    d.formName = u"TF_Ztgl_Add"_s;
    d.caption = u"建立新帐套"_s;
    d.fields = nameAndNote();
    d.target = Db::Target::Catalogue;
    // The new set's file is made and filled before its catalogue row is
    // written in a transaction of its own (and removed when that fails).
    d.saveOpensOwnTx = true;
    d.validate = nameRefusal;
    d.save = [](RecordEditor &e) {
        // The key addAccountSet returns for the new set is handed back to the editor through
        // setSavedKey.
        e.setSavedKey(AccountSets::addAccountSet(e.text(u"tname"_s), e.text(u"tnote"_s)));
    };
    return new RecordEditor(d, parent);
}

RecordEditor *makeModifyEditor(QWidget *parent)
{
    RecordEditor::Descriptor d;
    d.formName = u"TF_Ztgl_Modi"_s;
    d.caption = u"修改帐套"_s;
    d.fields = nameAndNote();
    // Only the modify editor carries the default-set tick.
    d.fields << RecordEditor::Field{.label = u"默认帐套"_s, .objectName = u"chkDefault"_s,
                                    .kind = RecordEditor::Field::Kind::Check,
                                    .column = u"zt_default"_s};
    d.target = Db::Target::Catalogue;
    d.validate = nameRefusal;
    d.save = [](RecordEditor &e) {
        // The row's id names the set to change, while the key handed back is its zt_sn, the same
        // field the list uses as keyField.
        const Db::Row row = e.record();
        AccountSets::modifyAccountSet(row.integer(u"id"_s), e.text(u"tname"_s),
                                      e.text(u"tnote"_s), e.checked(u"chkDefault"_s));
        e.setSavedKey(row.text(u"zt_sn"_s));
    };
    return new RecordEditor(d, parent);
}

// The static_cast holds because the actions that call it are made in makeDescriptor, which
// TF_Ztgl's constructor passes to RecordList.
TF_Ztgl &ztgl(RecordList &list)
{
    return static_cast<TF_Ztgl &>(list);
}

} // namespace

RecordList::Descriptor TF_Ztgl::makeDescriptor()
{
    using Grid::Column;
    using Grid::Footer;
    Descriptor d;
    d.formName = u"TF_Ztgl"_s;
    d.caption = u"帐套管理"_s;
    d.size = QSize(620, 400);
    d.read = AccountSets::catalogueRows;
    d.target = Db::Target::Catalogue;
    d.keyField = u"zt_sn"_s;
    d.gridName = u"cxGrid_Xtzt"_s;
    // The footer shows the text "合计:" under the number and the row count under the name.
    d.columns = {
        {.field = u"zt_sn"_s, .caption = u"编号"_s, .width = 90, .format = Grid::Format::Text,
         .footer = {.kind = Footer::Kind::Text, .text = u"合计:"_s}},
        {.field = u"zt_name"_s, .caption = u"帐套名称"_s, .width = 200,
         .footer = {.kind = Footer::Kind::Count}},
        {.field = u"zt_default"_s, .caption = u"默认帐套"_s, .width = 80,
         .format = Grid::Format::Tick},
        {.field = u"zt_note"_s, .caption = u"备注"_s, .width = 200},
    };
    // The two entries are marked needsRows, as each works on the current row.
    Action backup{.objectName = u"btn_Backup"_s, .caption = u"备份恢复"_s};
    backup.menu = {
        {.objectName = u"btnBackUp"_s, .caption = u"备份帐套数据到文件(&Y)"_s,
         .needsRows = true, .run = [](RecordList &l) { ztgl(l).btnBackUpClick(); }},
        {.objectName = u"btnRestore"_s, .caption = u"从帐套备份文件恢复数据(&Z)"_s,
         .needsRows = true, .run = [](RecordList &l) { ztgl(l).btnRestoreClick(); }},
    };
    d.actions = {addAction(), modifyAction(), backup, deleteAction(), exitAction()};
    d.addEditor = makeAddEditor;
    d.modifyEditor = makeModifyEditor;
    // One guard: the default, built-in and in-use refusals in that order,
    // read from the catalogue as it is (again inside the delete's Tx).
    d.deleteGuards = {
        [](const Db::Row &row) { return AccountSets::deleteRefusal(row.integer(u"id"_s)); }};
    d.deleteQuestion = AccountSets::Texts::deleteQuestion;
    // The set's file leaves its name inside the transaction; deleteRecord
    // settles it once the transaction is over.
    d.deleteRecord = [](const Db::Row &row) {
        AccountSets::deleteAccountSetRow(row.integer(u"id"_s));
    };
    return d;
}

TF_Ztgl::TF_Ztgl(QWidget *parent)
    : RecordList(makeDescriptor(), parent)
{
}

TF_Ztgl::~TF_Ztgl() = default;

void TF_Ztgl::formActivate()
{
    // The catalogue is opened before the list's activation, which reads its rows through
    // AccountSets::catalogueRows.
    Db::openCatalogue();
    RecordList::formActivate();
}

void TF_Ztgl::formClose()
{
    RecordList::formClose();
    // The catalogue closes only after the list has done its own closing, the reverse of
    // formActivate.
    Db::closeCatalogue();
}

void TF_Ztgl::deleteRecord()
{
    // The scope guard runs finishDeletes both on a normal return and when RecordList::deleteRecord
    // throws.
    const auto finish = qScopeGuard([] { AccountSets::finishDeletes(); });
    RecordList::deleteRecord();
}

TF_Ztgl_BackUp *TF_Ztgl::backupDialog()
{
    // Made once and parented to this window, so later clicks reuse the same dialog and it is
    // deleted with the window.
    if (!m_backup)
        m_backup = new TF_Ztgl_BackUp(this);
    return m_backup;
}

TF_Ztgl_Restore *TF_Ztgl::restoreDialog()
{
    if (!m_restore)
        m_restore = new TF_Ztgl_Restore(this);
    return m_restore;
}

void TF_Ztgl::btnBackUpClick()
{
    const Db::Rows record = currentRecord();
    // With no current row the click does nothing.
    if (record.isEmpty())
        return;
    const Db::Row row = record[0];
    TF_Ztgl_BackUp *dialog = backupDialog();
    dialog->setAccountSet(row.text(u"zt_name"_s), row.text(u"zt_note"_s),
                          row.text(u"zt_dbname"_s));
    dialog->openModal();
}

void TF_Ztgl::btnRestoreClick()
{
    const Db::Rows record = currentRecord();
    if (record.isEmpty())
        return;
    const Db::Row row = record[0];
    // The set in use is turned away here before the dialog opens; the dialog checks again on OK.
    if (AccountSets::isInUse(row.text(u"zt_dbname"_s))) {
        Dialogs::messages().information(AccountSets::Texts::restoreInUse);
        return;
    }
    TF_Ztgl_Restore *dialog = restoreDialog();
    dialog->setAccountSet(row.text(u"zt_name"_s), row.text(u"zt_note"_s),
                          row.text(u"zt_dbname"_s));
    dialog->openModal();
}
