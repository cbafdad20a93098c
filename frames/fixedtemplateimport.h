#pragma once

#include "basedialog.h"
#include "imports/templateimport.h"
#include "sheet/templates.h"

#include <QString>
#include <functional>
#include <optional>

class DataGrid;
class QPushButton;
class QWidget;

namespace Frames {

// What a member of the fixed-template import family adds to the shape.
struct ImportMember
{
    QString formName;      // "TF_Cgjh_Import"
    QString caption;       // "采购单据导入"
    QString itemWord;      // the second panel's "选择要导入的 " + word: "商品"
    Sheet::TemplateKind templateKind = Sheet::TemplateKind::PurchaseReceipt;
    QString fileFilter;    // "(*.xlsx)|*.xlsx|(*.xls)|*.xls"
    // The template link turns red under the mouse and blue otherwise.
    bool linkFollowsMouse = true;
    // The selected row's number drawn red.
    bool redRowNumber = true;
    const TemplateImport::Descriptor *descriptor = nullptr;
    // The first panel's lines, the template link standing in place of
    // linkMark in its line; empty: the shape's own short instructions with
    // the link under them.
    QStringList instructions;
    // The second panel's title; empty: "选择要导入的 " + itemWord.
    QString reviewTitle;
};

// Where the template link stands in a line of ImportMember::instructions.
inline const QString linkMark = QStringLiteral("{link}");

// Two panels: the first explains the template, links it and reads a file
// (打开文件, F2) into the operator's staged rows with a verdict each; the
// second shows them with the verdict's icon and 1-based row numbers, and
// 导入 (F5) copies the accepted rows through the member's copy, shows the
// summary and closes. 上一步 goes back to the first panel, and the file must
// be read again. Esc closes on either panel.
class FixedTemplateImport : public FormDialog
{
    Q_OBJECT
public:
    explicit FixedTemplateImport(ImportMember member, QWidget *parent = nullptr);

    // The opener's parameters of a document member: the entry's number and
    // date the lines go under.
    void setDocument(const QString &number, const QString &date);
    // The number the lines went under after an import; none otherwise.
    const std::optional<QString> &importedNumber() const { return m_imported; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void formClose() override;

    void btnOpenClick();
    void btnNext3Click();
    void btnPrev4Click();
    void btnImportClick();
    void urlExcelClick();

    const TemplateImport::ReadResult &readResult() const { return m_read; }

protected:
    // The member's copy of the accepted rows (one transaction with the
    // staging cleared); returns the number the lines went under, if any.
    virtual std::optional<QString> copyAccepted() = 0;
    // A member whose checks depend on an opener's parameter points at the
    // descriptor built for it (same review columns).
    void setDescriptor(const TemplateImport::Descriptor *descriptor) { m_m.descriptor = descriptor; }

    QString m_number;
    QString m_date;

private:
    ImportMember m_m;
    TemplateImport::ReadResult m_read;
    std::optional<QString> m_imported;
    QWidget *m_first;
    QWidget *m_second;
    QPushButton *m_next;
    DataGrid *m_grid;
};

} // namespace Frames
