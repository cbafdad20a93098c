/*
 * Builds the sale import's member description and the form that runs it on the fixed-template
 * import frame. The form adds the N and P shortcuts, and on acceptance writes the lines as a sale
 * under the import's number and date. It returns the number that TemplateImport::importSale
 * reports.
 */
#include "tf_spxs_import.h"

#include "imports/saleimport.h"

#include <QKeyEvent>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace Sales {

Frames::ImportMember saleImportMember()
{
    return Frames::ImportMember{
        .formName = u"TF_Spxs_Import"_s,
        .caption = u"销售单数据导入"_s,
        .itemWord = u"商品"_s,
        .templateKind = Sheet::TemplateKind::Sale,
        .fileFilter = u"(*.xlsx)|*.xlsx|(*.xls)|*.xls"_s,
        .descriptor = &TemplateImport::saleImport(),
        .reviewTitle = u"选择要导入的商品"_s,
    };
}

TF_Spxs_Import::TF_Spxs_Import(QWidget *parent)
    : FixedTemplateImport(saleImportMember(), parent)
{
}

bool TF_Spxs_Import::formKeyDown(QKeyEvent *event)
{
    // Only unmodified N and P are taken here. Both are consumed even when their button is
    // unavailable, so the letter never reaches a focused control.
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_N) {
            auto *next = findChild<QPushButton *>(u"btnNext3"_s);
            if (next && next->isEnabled() && next->isVisibleTo(this))
                btnNext3Click();
            return true;
        }
        if (event->key() == Qt::Key_P) {
            auto *prev = findChild<QPushButton *>(u"btnPrev4"_s);
            if (prev && prev->isVisibleTo(this))
                btnPrev4Click();
            return true;
        }
    }
    return FixedTemplateImport::formKeyDown(event);
}

std::optional<QString> TF_Spxs_Import::copyAccepted()
{
    return TemplateImport::importSale(m_number, m_date).number;
}

} // namespace Sales
