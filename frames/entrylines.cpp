// The entry tab's commands on its lines (add, new goods, modify, delete,
// import) and the rule of where the focus goes when any of them has ended.
#include "entrytab.h"

#include "datagrid.h"
#include "documentframe.h"
#include "documentwindow.h"
#include "edits.h"
#include "fixedtemplateimport.h"
#include "goodspicker.h"
#include "lineeditor.h"
#include "services/session.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace Frames {

using namespace DocumentFrame;

// Each command of the row, whatever ran it (its button, its key, the grid's
// popup, a double click or Enter on a line), ends with the focus where the
// next line comes from, as a party choice does: left on the button, the
// scanner's Enter would press it again, and the next code would go into the
// editor it opens. The focus is connected after the command's own slot, so
// it is set when the command, its dialogs and questions included, has
// ended; set while the window waits to be activated again, it is the
// control Qt gives the focus back to.
void EntryTab::endLineCommandsAtEntry(QBoxLayout *commands)
{
    for (int i = 0; i < commands->count(); ++i) {
        if (auto *button = qobject_cast<QAbstractButton *>(commands->itemAt(i)->widget()))
            connect(button, &QAbstractButton::clicked, this, &EntryTab::focusEntry);
    }
}

// Enter on a line of the entry grid modifies it, as a double click does.
bool EntryTab::linesKeyPressed(const QKeyEvent *event)
{
    if (m_d.entryGridPlain || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    m_w.runFrameCommand(u"btnModi"_s);
    return true;
}

// ---- Commands on the lines -------------------------------------------------------

void EntryTab::btnAddOldClick()
{
    if (m_d.addNeedsParty && m_partyBox->text().trimmed().isEmpty()) {
        inform(m_d.partyRequired);
        return;
    }
    // The picker may have moved the entry to a fresh number.
    if (m_w.openForm(m_d.pickerForm))
        followForm(m_d.pickerForm);
}

void EntryTab::btnAddNewClick()
{
    Session::HandOver &handOver = Session::handOver();
    const QString word = m_w.kind().printWord;
    handOver.passValue.clear();
    const bool opened = m_w.openForm(m_d.newGoodsForm).has_value();
    // The goods add editor leaves the new goods' code in passValue.
    const QString goods = handOver.passValue;
    handOver.passValue.clear();
    if (!opened)
        return;
    if (!goods.isEmpty() && goods != word) {
        FormRegistry::instance().openIfBuilt(m_d.lineEditorForm, [&](FormDialog &form) {
            form.setProperty("documentKind", m_d.kind);
            form.setProperty("documentNumber", m_number);
            form.setProperty("documentDate", date());
            form.setProperty("goods", goods);
            if (auto *lineEditor = qobject_cast<LineEditor *>(&form)) {
                LineEditor::Params p;
                p.mode = LineEditor::Mode::NewGoodsLine;
                p.goods = goods;
                p.number = m_number;
                p.date = date();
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

void EntryTab::btnModiClick()
{
    if (!hasLines() || m_grid->currentRow() < 0)
        return;
    const qint64 line = m_grid->currentValue(u"id"_s).toLongLong();
    if (m_w.openForm(m_w.lineEditorFor(*m_grid), 0, line)) {
        reloadEntry();
        updateBottomJe();
    }
}

void EntryTab::btnDelClick()
{
    if (!hasLines() || m_grid->currentRow() < 0)
        return;
    if (!confirmed(m_d.deleteLineQuestion))
        return;
    const qint64 line = m_grid->currentValue(u"id"_s).toLongLong();
    if (m_d.deleteLinesOfGoods)
        Documents::deleteEntryLinesOfGoods(m_d.kind, line);
    else
        Documents::deleteEntryLine(m_d.kind, line);
    openGridViewData(m_number);
    updateBottomJe();
    if (m_d.deleteLineCopiesDue)
        m_paid->setValue(m_due->value());
}

void EntryTab::btnImportClick()
{
    std::optional<QString> imported;
    const auto opened = FormRegistry::instance().openIfBuilt(m_d.importForm, [&](FormDialog &form) {
        if (auto *dialog = qobject_cast<FixedTemplateImport *>(&form))
            dialog->setDocument(m_number, date());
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


} // namespace Frames
