/*
 * A two-panel import dialog: the first panel gives the instructions, a link to the installed Excel
 * template and the open-file step, and the second lists the staged rows with a verdict icon for
 * each. Opening a file clears the staged rows and reads the file into m_read, which enables Next.
 * Next swaps the panels and fills the grid from TemplateImport::reviewRows. Import copies the
 * accepted rows, shows a summary and accepts the dialog. formActivate puts the dialog back on the
 * first panel with the read result and the import cleared, and Previous reuses it.
 */
#include "fixedtemplateimport.h"

#include "datagrid.h"
#include "dialogs.h"
#include "ledger/commands.h"
#include "ledger/staging.h"
#include "sheet/sheet.h"
#include "skins.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Frames {

namespace {

// The verdict icons: correct, importable with a problem, not importable.
QList<QIcon> verdictIcons(const QStyle *style)
{
    // The order (correct, warning, not importable) is the order of the legend's meanings in the
    // constructor, and the verdict column of the grid takes its icons from this same list.
    return {style->standardIcon(QStyle::SP_DialogApplyButton),
            style->standardIcon(QStyle::SP_MessageBoxWarning),
            style->standardIcon(QStyle::SP_MessageBoxCritical)};
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

FixedTemplateImport::FixedTemplateImport(ImportMember member, QWidget *parent)
    : FormDialog(parent), m_m(std::move(member))
{
    setObjectName(m_m.formName);
    setWindowTitle(m_m.caption);
    const QList<QIcon> icons = verdictIcons(style());

    // First panel: the instructions and the file.
    m_first = new QWidget(this);
    m_first->setObjectName(u"RzPanel3"_s);
    auto *step1 = new QGroupBox(u"第一步：准备导入数据"_s, m_first);
    auto *text = new QLabel(
        u"1、导入文件必须符合软件提供的Excel模板的格式；\n"
        u"2、打开要导入的文件，按“下一步”；\n"
        u"3、下一步中的符号表示各行数据能否导入；\n"
        u"4、可返回修改文件后重新导入，或只导入正确的数据；\n"
        u"5、完成导入。"_s,
        step1);
    text->setWordWrap(true);
    auto *link = button(u"urlExcel"_s, u"软件提供的Excel模板"_s, step1);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(u"QPushButton { border: none; text-decoration: underline; }"_s);
    Skins::setTone(link, m_m.linkFollowsMouse ? Skins::Tone::HotLink : Skins::Tone::Link);
    connect(link, &QPushButton::clicked, this, &FixedTemplateImport::urlExcelClick);
    auto *step1Layout = new QVBoxLayout(step1);
    // Without member instructions, the fixed text and the link stack vertically. Otherwise each
    // instruction line becomes a label, and a line holding linkMark is split around it. For
    // example, "see<mark>now" gives a label "see", then the link, then a label "now", with a
    // stretch after them.
    if (m_m.instructions.isEmpty()) {
        step1Layout->addWidget(text);
        step1Layout->addWidget(link, 0, Qt::AlignLeft);
    } else {
        text->hide();
        step1Layout->setSpacing(2);
        // The padding is dropped so the flat link lines up with the labels on either side of it in
        // the row.
        link->setStyleSheet(link->styleSheet().replace(u"border: none;"_s, u"border: none; padding: 0px;"_s));
        for (const QString &line : std::as_const(m_m.instructions)) {
            const qsizetype at = line.indexOf(linkMark);
            if (at < 0) {
                step1Layout->addWidget(new QLabel(line, step1));
                continue;
            }
            auto *row = new QHBoxLayout;
            row->setSpacing(0);
            row->addWidget(new QLabel(line.left(at), step1));
            row->addWidget(link);
            row->addWidget(new QLabel(line.mid(at + linkMark.size()), step1));
            row->addStretch();
            step1Layout->addLayout(row);
        }
    }
    step1Layout->addStretch();
    auto *open = button(u"btnOpen"_s, u"打开文件(F2)"_s, m_first);
    m_next = button(u"btnNext3"_s, u"下一步(&N)"_s, m_first);
    auto *exit3 = button(u"btnExit3"_s, u"取消(Esc)"_s, m_first);
    connect(open, &QPushButton::clicked, this, &FixedTemplateImport::btnOpenClick);
    connect(m_next, &QPushButton::clicked, this, &FixedTemplateImport::btnNext3Click);
    connect(exit3, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons1 = new QHBoxLayout;
    buttons1->addStretch();
    buttons1->addWidget(open);
    buttons1->addWidget(m_next);
    buttons1->addWidget(exit3);
    auto *firstLayout = new QVBoxLayout(m_first);
    firstLayout->addWidget(step1);
    firstLayout->addLayout(buttons1);

    // Second panel: the staged rows with their verdicts.
    m_second = new QWidget(this);
    m_second->setObjectName(u"RzPanel4"_s);
    // An empty reviewTitle falls back to a fixed prefix followed by the member's itemWord.
    auto *step2 = new QGroupBox(m_m.reviewTitle.isEmpty() ? u"选择要导入的 "_s + m_m.itemWord : m_m.reviewTitle,
                                m_second);
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(u"符号："_s, step2));
    const QStringList meanings{u"表示数据正确"_s, u"表示数据存在问题，但可导入"_s, u"表示不可导入"_s};
    // Three icon and meaning pairs, with indices 0 to 2 matching the icons list, so the legend
    // reads in the same order as the grid's verdicts.
    for (int i = 0; i < 3; ++i) {
        auto *icon = new QLabel(step2);
        icon->setPixmap(icons[i].pixmap(16, 16));
        legend->addWidget(icon);
        legend->addWidget(new QLabel(meanings[i], step2));
    }
    legend->addWidget(new QLabel(u"“提示信息”列有详细说明"_s, step2));
    legend->addStretch();
    m_grid = new DataGrid(step2);
    m_grid->setObjectName(u"cxGrid4View"_s);
    QList<Grid::Column> columns;
    for (const TemplateImport::ReviewColumn &c : m_m.descriptor->reviewColumns) {
        Grid::Column column;
        column.field = c.field;
        column.caption = c.caption;
        // The verdict column shows an icon from the shared list in a narrow 30-pixel column, and
        // ts_note gets 200 pixels for its messages.
        if (c.field == m_m.descriptor->verdictColumn) {
            column.format = Grid::Format::Icon;
            column.icons = icons;
            column.width = 30;
            column.caption = u" "_s; // no caption: an empty one shows the field name
        } else if (c.field == u"ts_note"_s) {
            column.width = 200;
        }
        columns << column;
    }
    m_grid->setColumns(columns);
    m_grid->setRowNumbers(m_m.redRowNumber);
    auto *step2Layout = new QVBoxLayout(step2);
    step2Layout->addLayout(legend);
    step2Layout->addWidget(m_grid);
    auto *prev = button(u"btnPrev4"_s, u"上一步(&P)"_s, m_second);
    auto *import = button(u"btnImport"_s, u"导入(F5)"_s, m_second);
    auto *exit4 = button(u"btnExit4"_s, u"取消(Esc)"_s, m_second);
    connect(prev, &QPushButton::clicked, this, &FixedTemplateImport::btnPrev4Click);
    connect(import, &QPushButton::clicked, this, &FixedTemplateImport::btnImportClick);
    connect(exit4, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons2 = new QHBoxLayout;
    buttons2->addStretch();
    buttons2->addWidget(prev);
    buttons2->addWidget(import);
    buttons2->addWidget(exit4);
    auto *secondLayout = new QVBoxLayout(m_second);
    secondLayout->addWidget(step2);
    secondLayout->addLayout(buttons2);

    // Both panels sit in the same layout; formActivate and btnNext3Click decide which one is
    // visible.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_first);
    layout->addWidget(m_second);
    resize(760, 480);
}

void FixedTemplateImport::setDocument(const QString &number, const QString &date)
{
    m_number = number;
    m_date = date;
}

void FixedTemplateImport::formActivate()
{
    // Each activation starts over: nothing read, nothing imported, the first panel shown, and Next
    // disabled until a file is read.
    m_read = {};
    m_imported.reset();
    m_first->show();
    m_second->hide();
    m_next->setEnabled(false);
}

bool FixedTemplateImport::formKeyDown(QKeyEvent *event)
{
    // F5 and F2 work from either panel. Once a file has been read, F5 can therefore import
    // straight from the first panel, without the review.
    switch (event->key()) {
    case Qt::Key_F5:
        btnImportClick();
        return true;
    case Qt::Key_F2:
        btnOpenClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return FormDialog::formKeyDown(event);
    }
}

void FixedTemplateImport::formClose()
{
    // Empties the grid on close so the staged rows are not kept in it.
    m_grid->setRows({});
}

void FixedTemplateImport::btnOpenClick()
{
    // The staged rows go now: the counts and the way to the review go with
    // them, so a cancelled or unreadable file leaves nothing to import.
    Staging::clearStaged();
    m_read = {};
    m_next->setEnabled(false);
    // An empty path means the dialog was cancelled; Next then stays disabled and m_read stays
    // cleared.
    const QString path = Dialogs::fileDialogs().openFileName({}, {}, m_m.fileFilter);
    if (path.isEmpty())
        return;
    try {
        // When the sheet cannot be read, the message is shown and Next stays disabled. Because the
        // staging was cleared before the read, there is nothing left to import.
        m_read = TemplateImport::readFile(*m_m.descriptor, path);
    } catch (const Sheet::SheetError &) {
        Dialogs::messages().information(Sheet::SheetError::text());
        return;
    }
    m_next->setEnabled(true);
}

void FixedTemplateImport::btnNext3Click()
{
    m_first->hide();
    m_second->show();
    // The grid shows the rows as staged by readFile, not the counts held in m_read.
    m_grid->setRows(TemplateImport::reviewRows());
}

void FixedTemplateImport::btnPrev4Click()
{
    formActivate();
}

void FixedTemplateImport::btnImportClick()
{
    // read is 0 before any file is opened, after a failed open and after Previous, so nothing is
    // copied in those cases.
    if (m_read.read == 0) {
        Dialogs::messages().information(TemplateImport::Texts::noData);
        return;
    }
    // A refused copy (a line beyond what the books hold) wrote nothing: the
    // rows stay for another try.
    try {
        m_imported = copyAccepted();
    } catch (const Ledger::Refusal &refusal) {
        Dialogs::messages().information(refusal.text());
        return;
    }
    // The summary is built from m_read before m_read is cleared, since the summary needs the
    // counts.
    const QString summary = TemplateImport::summaryText(*m_m.descriptor, m_read);
    m_read = {};
    Dialogs::messages().information(summary);
    accept();
}

void FixedTemplateImport::urlExcelClick()
{
    // Opens the installed template of this member's kind with the desktop's handler for local
    // files.
    QDesktopServices::openUrl(QUrl::fromLocalFile(Sheet::installedTemplatePath(m_m.templateKind)));
}

} // namespace Frames
