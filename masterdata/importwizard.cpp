/*
 * Runs a four-panel import of goods, suppliers or customers from the first sheet of an Excel file.
 * Goods pass through introduction, class choice, field mapping and staged rows; suppliers and
 * customers start at the mapping panel. readFile fills m_table and, through mapTitles, m_mapping,
 * which the mapping grid edits. mappingNext stages the table into m_staged, and runImport passes
 * table, mapping and staged rows to importRows, which updates the staged rows and returns the
 * summary that is shown. formActivate clears table, mapping and staged rows so each opening starts
 * empty, and showPanel shows one panel at a time.
 */
#include "importwizard.h"

#include "classtree.h"
#include "datagrid.h"
#include "dialogs.h"
#include "errors.h"
#include "goodsclasstree.h"
#include "longwork.h"
#include "sheet/sheet.h"
#include "skins.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace MappingImport;

namespace {

const QString fileFilter = u"(*.xlsx)|*.xlsx|(*.xls)|*.xls"_s;

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

// The constructor replaces the {link} mark in a line with the template link button.
const QStringList goodsIntro{
    u"使用方法："_s,
    u"1、在使用该功能之前，您需要编辑处理要导入的 Excel文件。格式"_s,
    u"必须和{link}的数据格式一致。"_s,
    u"2、点击“准备开始”按钮，将进行导入操作的第一步——选择本次导入"_s,
    u"的商品的所属分类。"_s,
    u"3、第一个步骤完成后，点击“下一步”按钮，将进入第二步——选择导"_s,
    u"入的字段，先点击“打开文件”按钮，选择要导入的Excel数据文件。"_s,
    u"然后设置Excel文件中数据和数据字段的对应关系。进入第三步。"_s,
    u"4、在第三步操作界面，左侧显示的是将要被导入的商品的编号和名称。"_s,
    u"点击“导入”按钮后，将开始数据导入操作。在窗口右侧，将会显示"_s,
    u"出每一条数据的导入状态（是否导入成功或者失败的原因）。"_s,
    u"说明：该功能一般用于刚开始用软件时，快速导入商品基本信息，已解决手工"_s,
    u"输入速度慢，效率低的问题。"_s,
};

} // namespace

ImportWizard::ImportWizard(Target target, QWidget *parent) : FormDialog(parent), m_target(target)
{
    // Both lists are indexed by int(target), so their order must follow the Target values.
    static const QStringList forms{u"TF_Spxxgl_Import"_s, u"TF_Ghsgl_Import"_s, u"TF_Khgl_Import"_s};
    static const QStringList captions{u"导入商品信息"_s, u"导入供货商信息"_s, u"导入客户数据"_s};
    const int index = int(target);
    setObjectName(forms[index]);
    setWindowTitle(captions[index]);
    // Picks the Excel template that the template link opens.
    m_templateKind = goods()                          ? Sheet::TemplateKind::Goods
                   : target == Target::Suppliers ? Sheet::TemplateKind::Suppliers
                                                 : Sheet::TemplateKind::Customers;
    auto *layout = new QVBoxLayout(this);

    // 1: introduction (goods).
    auto *p1 = new QWidget(this);
    p1->setObjectName(u"RzPanel1"_s);
    {
        auto *box = new QGroupBox(u"商品信息导入功能使用说明"_s, p1);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setSpacing(2);
        // The template link stands in its line of the text.
        const QString mark = u"{link}"_s;
        for (const QString &line : goodsIntro) {
            // A line with the mark is split into the text before it, the link button and the text
            // after it: '必须和{link}的数据格式一致。' becomes '必须和', the link, then '的数据格式一致。'.
            const qsizetype at = line.indexOf(mark);
            if (at < 0) {
                boxLayout->addWidget(new QLabel(line, box));
                continue;
            }
            auto *row = new QHBoxLayout;
            row->setSpacing(0);
            row->addWidget(new QLabel(line.left(at), box));
            row->addWidget(templateLink(box));
            row->addWidget(new QLabel(line.mid(at + mark.size()), box));
            row->addStretch();
            boxLayout->addLayout(row);
        }
        boxLayout->addStretch();
        auto *startButton = button(u"btnStart"_s, u"准备开始"_s, p1);
        auto *cancel = button(u"btnExit1"_s, u"取消"_s, p1);
        connect(startButton, &QPushButton::clicked, this, &ImportWizard::start);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *l = new QVBoxLayout(p1);
        l->addWidget(box);
        l->addLayout(buttonRow({startButton, cancel}));
    }

    // 2: the class (goods).
    auto *p2 = new QWidget(this);
    p2->setObjectName(u"RzPanel2"_s);
    {
        auto *box = new QGroupBox(u"第一步：选择导入类别"_s, p2);
        // The tree is LeafOnly, yet chooseClass still disables next when the current class has
        // children.
        m_tree = new ClassTree(GoodsClassTree::fields(), ClassTreeOption::LeafOnly, box);
        m_className = new QLabel(box);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(m_tree, 1);
        auto *chosen = new QHBoxLayout;
        chosen->addWidget(new QLabel(u"所选类别："_s, box));
        chosen->addWidget(m_className, 1);
        boxLayout->addLayout(chosen);
        boxLayout->addWidget(new QLabel(u"说明：每次只能导入一个类别的商品。"_s, box));
        auto *prev = button(u"btnPrev2"_s, u"上一步"_s, p2);
        auto *cancel = button(u"btnExit2"_s, u"取消"_s, p2);
        m_classNext = button(u"btnNext2"_s, u"下一步"_s, p2);
        connect(prev, &QPushButton::clicked, this, [this] { showPanel(1); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_classNext, &QPushButton::clicked, this, &ImportWizard::classNext);
        // Each change of the current class checks again whether next can be enabled.
        connect(m_tree, &ClassTree::currentClassChanged, this, [this] { chooseClass(); });
        auto *l = new QVBoxLayout(p2);
        l->addWidget(box);
        l->addLayout(buttonRow({prev, cancel, m_classNext}));
    }

    // 3: the mapping.
    auto *p3 = new QWidget(this);
    p3->setObjectName(u"RzPanel3"_s);
    {
        m_mapBox = new QGroupBox(goods() ? u"第二步：请选择要导入的字段"_s : u"请选择要导入的字段"_s, p3);
        auto *boxLayout = new QVBoxLayout(m_mapBox);
        if (!goods()) {
            boxLayout->addWidget(new QLabel(u"Excel表格的第一行为标题信息,即导入数据的项目名称"_s, m_mapBox));
            boxLayout->addWidget(templateLink(m_mapBox), 0, Qt::AlignLeft);
        }
        m_mapGrid = new DataGrid(m_mapBox);
        m_mapGrid->setObjectName(u"cxGrid3View"_s);
        // Field captions are the drop-down choices; mappingEdited maps a chosen caption back to
        // its field id.
        m_fields = fields(target);
        QStringList captionsOfFields;
        for (const Field &f : m_fields)
            captionsOfFields << f.caption;
        Grid::Column tick{u"i_sele"_s, u" "_s, 30};
        tick.edit = Grid::Edit::Tick;
        Grid::Column icon{u"i_image"_s, u" "_s, 30};
        icon.format = Grid::Format::Icon;
        // A single icon; showMapping puts 0 into this column for every row.
        icon.icons = {style()->standardIcon(QStyle::SP_FileIcon)};
        Grid::Column title{u"i_excelfield"_s, u"Excel文件的字段"_s, 200};
        Grid::Column field{u"i_fieldname"_s, u"数据库的字段"_s, 200};
        field.edit = Grid::Edit::DropDown;
        field.items = captionsOfFields;
        m_mapGrid->setColumns({tick, icon, title, field});
        // For goods and suppliers the field drop-down opens only on a ticked row, while other
        // cells stay editable. Customers get no hook.
        if (target != Target::Customers)
            m_mapGrid->setCellEditableHook([this](int row, const QString &f) {
                return f != u"i_fieldname"_s || m_mapping.value(row).ticked;
            });
        connect(m_mapGrid, &DataGrid::cellEdited, this, &ImportWizard::mappingEdited);
        // A click on a ticked row of the goods and supplier members goes to
        // its field.
        if (target != Target::Customers)
            connect(m_mapGrid, &DataGrid::rowClicked, this, [this](int row) {
                if (m_mapping.value(row).ticked)
                    focusField(row);
            });
        boxLayout->addWidget(m_mapGrid, 1);
        m_autoNumber = new QCheckBox(u"自动编号"_s, m_mapBox);
        // Checked by default; it is read into the options both when staging and when importing.
        m_autoNumber->setChecked(true);
        m_autoNumber->setVisible(goods());
        boxLayout->addWidget(m_autoNumber);
        auto *open = button(u"btnOpen"_s, u"打开文件"_s, p3);
        auto *prev = button(u"btnPrev3"_s, u"上一步"_s, p3);
        // Suppliers and customers start on this panel, so for them there is no way back.
        prev->setVisible(goods());
        m_mapNext = button(u"btnNext3"_s, u"下一步"_s, p3);
        auto *cancel = button(u"btnExit3"_s, u"取消"_s, p3);
        connect(open, &QPushButton::clicked, this, &ImportWizard::openFile);
        connect(prev, &QPushButton::clicked, this, [this] { showPanel(2); });
        connect(m_mapNext, &QPushButton::clicked, this, &ImportWizard::mappingNext);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *l = new QVBoxLayout(p3);
        l->addWidget(m_mapBox);
        l->addLayout(buttonRow({open, prev, m_mapNext, cancel}));
    }

    // 4: the staged rows.
    auto *p4 = new QWidget(this);
    p4->setObjectName(u"RzPanel4"_s);
    {
        // The title carries the count (showStaged).
        m_stagedBox = new QGroupBox(p4);
        auto *boxLayout = new QVBoxLayout(m_stagedBox);
        m_stagedGrid = new DataGrid(m_stagedBox);
        m_stagedGrid->setObjectName(u"cxGrid4View"_s);
        Grid::Column tick{u"id_sele"_s, u" "_s, 30};
        tick.edit = Grid::Edit::Tick;
        Grid::Column icon{u"id_image"_s, u" "_s, 30};
        icon.format = Grid::Format::Icon;
        // Four icons, the first of them empty; a staged row's image value is shown in this column.
        icon.icons = {QIcon(), style()->standardIcon(QStyle::SP_FileIcon),
                      style()->standardIcon(QStyle::SP_DialogApplyButton),
                      style()->standardIcon(QStyle::SP_MessageBoxCritical)};
        Grid::Column text{u"id_exceldata"_s,
                          goods() ? u"商品编号"_s
                                  : (target == Target::Suppliers ? u"供货商名称"_s : u"客户名称"_s),
                          260};
        Grid::Column status{u"id_status"_s, u"导入状态"_s, 260};
        m_stagedGrid->setColumns({tick, icon, text, status});
        // Keeps the tick of a staged row in step with its grid cell and ignores rows outside
        // m_staged.
        connect(m_stagedGrid, &DataGrid::cellEdited, this, [this](int row, const QString &f, const QVariant &v) {
            if (f == u"id_sele"_s && row >= 0 && row < m_staged.size())
                m_staged[row].ticked = v.toBool();
        });
        boxLayout->addWidget(m_stagedGrid, 1);
        if (!goods())
            boxLayout->addWidget(new QLabel(target == Target::Suppliers ? u"说明：不能导入重复的供货商名称"_s
                                                                        : u"说明：不能导入重复的客户名称"_s,
                                            m_stagedBox));
        auto *checks = new QHBoxLayout;
        m_selectAll = new QCheckBox(u"全选"_s, m_stagedBox);
        m_selectAll->setChecked(true);
        checks->addWidget(m_selectAll);
        // Only for suppliers and customers does clicking this box tick or untick all rows; for
        // goods its state is read only when staging.
        if (!goods())
            connect(m_selectAll, &QCheckBox::clicked, this, &ImportWizard::setAllTicked);
        // Read only by runImport.
        m_uniqueNames = new QCheckBox(u"商品名称不允许重复"_s, m_stagedBox);
        m_uniqueNames->setVisible(goods());
        checks->addWidget(m_uniqueNames);
        checks->addStretch();
        boxLayout->addLayout(checks);
        auto *prev = button(u"btnPrev4"_s, u"上一步"_s, p4);
        m_import = button(u"btnImport"_s, u"导入"_s, p4);
        auto *cancel = button(u"btnExit4"_s, u"取消"_s, p4);
        connect(prev, &QPushButton::clicked, this, [this] { showPanel(3); });
        connect(m_import, &QPushButton::clicked, this, &ImportWizard::runImport);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *l = new QVBoxLayout(p4);
        l->addWidget(m_stagedBox);
        l->addLayout(buttonRow({prev, m_import, cancel}));
    }

    m_panels = {p1, p2, p3, p4};
    for (QWidget *p : m_panels)
        layout->addWidget(p);
    resize(640, 480);
}

QString ImportWizard::word() const
{
    return goods() ? u"商品"_s : m_target == Target::Suppliers ? u"供货商"_s : u"客户"_s;
}

QPushButton *ImportWizard::templateLink(QWidget *parent)
{
    auto *link = button(u"urlExcel"_s, u"软件提供的Excel模板"_s, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    // A flat, underlined, borderless button styled to look like a hyperlink.
    link->setStyleSheet(u"QPushButton { border: none; padding: 0px; text-decoration: underline; }"_s);
    Skins::setTone(link, Skins::Tone::Link);
    connect(link, &QPushButton::clicked, this, &ImportWizard::openTemplate);
    return link;
}

void ImportWizard::openTemplate()
{
    // Opens the installed template for m_templateKind with the system's handler for a local file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(Sheet::installedTemplatePath(m_templateKind)));
}

int ImportWizard::currentPanel() const
{
    // Returns the 1-based number of the first panel that is not hidden, or 0 when all are hidden.
    for (int i = 0; i < m_panels.size(); ++i)
        if (!m_panels[i]->isHidden())
            return i + 1;
    return 0;
}

void ImportWizard::showPanel(int panel)
{
    // Panels are numbered from 1; a number outside 1 to 4 hides them all.
    for (int i = 0; i < m_panels.size(); ++i)
        m_panels[i]->setVisible(i + 1 == panel);
}

void ImportWizard::formActivate()
{
    m_mapping.clear();
    m_staged.clear();
    // Clearing m_table also empties its titles, which makes showStaged show the title without a
    // count.
    m_table = {};
    showMapping();
    showStaged();
    // Goods begin with the introduction; the others go straight to mapping, where next stays
    // disabled until a file is read.
    if (goods()) {
        showPanel(1);
    } else {
        showPanel(3);
        m_mapNext->setEnabled(false);
    }
}

void ImportWizard::start()
{
    showPanel(2);
    // The load runs inside Errors::guard; selecting the first leaf and chooseClass run afterwards
    // whatever the load did, so next may stay disabled.
    Errors::guard([this] { GoodsClassTree::load(*m_tree); });
    m_tree->selectFirstLeaf();
    chooseClass();
}

void ImportWizard::chooseClass()
{
    // With no current class, or one that has children, no class is chosen and next stays disabled.
    if (m_tree->currentKey() < 0 || m_tree->currentHasChildren()) {
        m_classNext->setEnabled(false);
        return;
    }
    m_class = {m_tree->currentCode(), QString::number(m_tree->currentCid()), m_tree->currentName()};
    m_className->setText(m_class.name);
    // Next is enabled only when the chosen class's sn is not empty.
    m_classNext->setEnabled(!m_class.sn.isEmpty());
}

void ImportWizard::classNext()
{
    // Restores the step title that readFile replaced and drops any mapping, so the file has to be
    // opened again.
    m_mapBox->setTitle(u"第二步：请选择要导入的字段"_s);
    m_mapping.clear();
    showMapping();
    showPanel(3);
    m_mapNext->setEnabled(false);
}

void ImportWizard::openFile()
{
    const QString path = Dialogs::fileDialogs().openFileName({}, {}, fileFilter);
    if (!path.isEmpty())
        readFile(path);
}

bool ImportWizard::readFile(const QString &path)
{
    Sheet::Table table;
    try {
        // On a read error the message is Sheet::SheetError::text(), and table, mapping and next
        // keep their previous state.
        table = Sheet::readFirstSheet(path);
    } catch (const Sheet::SheetError &) {
        Dialogs::messages().information(Sheet::SheetError::text());
        return false;
    }
    // A second file replaces the first one's mapping.
    m_table = table;
    m_mapping = mapTitles(m_target, m_table.titles());
    // The title shows the sheet's column count; a 12-column sheet gives '（共12个字段）'.
    m_mapBox->setTitle(u"请选择要导入的字段（共"_s + QString::number(m_table.columnCount()) + u"个字段）"_s);
    showMapping();
    m_mapNext->setEnabled(true);
    return true;
}

void ImportWizard::showMapping()
{
    QList<QVariantList> shown;
    for (const MappingRow &row : m_mapping) {
        QString caption;
        // The caption of the field whose id the row holds; it stays empty when no field matches.
        for (const Field &f : m_fields)
            if (f.id == row.fieldId)
                caption = f.caption;
        shown.append({row.ticked ? 1 : 0, 0, row.title, caption});
    }
    // Column names match the grid columns set in the constructor, in the same order.
    m_mapGrid->setRows(Db::Rows({u"i_sele"_s, u"i_image"_s, u"i_excelfield"_s, u"i_fieldname"_s}, shown));
}

void ImportWizard::mappingEdited(int row, const QString &field, const QVariant &value)
{
    // Edits on rows outside m_mapping are ignored.
    if (row < 0 || row >= m_mapping.size())
        return;
    MappingRow &m = m_mapping[row];
    if (field == u"i_sele"_s) {
        m.ticked = value.toBool();
        // For goods and suppliers, unticking also drops the field. The grid is then redrawn, the
        // edited row stays current and, on a tick, the field drop-down opens right away. For
        // customers only the tick is recorded.
        if (m_target != Target::Customers) {
            if (!m.ticked)
                m.fieldId.clear();
            showMapping();
            m_mapGrid->setCurrentRow(row);
            if (m.ticked)
                m_mapGrid->editCell(row, u"i_fieldname"_s);
        }
    } else if (field == u"i_fieldname"_s) {
        // The chosen caption is matched back to a field id; no match leaves the row without a
        // field.
        m.fieldId.clear();
        for (const Field &f : m_fields)
            if (f.caption == value.toString())
                m.fieldId = f.id;
    }
}

void ImportWizard::focusField(int row)
{
    QTableView *view = m_mapGrid->view();
    // Converts the mapping row to its position among the shown rows; -1 means the row is not
    // shown, and the loop is then skipped.
    const int shown = int(m_mapGrid->shownRows().indexOf(row));
    for (int column = 0; shown >= 0 && column < view->model()->columnCount(); ++column)
        if (view->model()->headerData(column, Qt::Horizontal).toString() == u"数据库的字段"_s) {
            view->setCurrentIndex(view->model()->index(shown, column));
            view->setFocus();
            return;
        }
}

void ImportWizard::mappingNext()
{
    Options options;
    options.goodsClass = m_class;
    options.autoNumber = m_autoNumber->isChecked();
    // The select-all box sets the first tick of each staged row. Staging runs inside
    // Errors::guard, and the staged panel is shown afterwards whatever it did.
    Errors::guard([&] { m_staged = stage(m_target, m_table, m_mapping, m_selectAll->isChecked(), options); });
    showStaged();
    showPanel(4);
}

void ImportWizard::showStaged()
{
    QList<QVariantList> shown;
    for (const StagedRow &row : m_staged)
        shown.append({row.ticked ? 1 : 0, row.image, row.text, row.status});
    // Rows go in the constructor's column order. With file titles present and 25 staged customer
    // rows, the title then reads '选择要导入的 客户资料（共25条记录）'.
    m_stagedGrid->setRows(Db::Rows({u"id_sele"_s, u"id_image"_s, u"id_exceldata"_s, u"id_status"_s}, shown));
    // The count shows once rows were staged from a file.
    if (m_table.titles().isEmpty())
        m_stagedBox->setTitle(goods()                       ? u"选择要导入的 商品资料"_s
                              : m_target == Target::Suppliers ? u"选择要导入的 供货商"_s
                                                              : u"选择要导入的客户"_s);
    else
        m_stagedBox->setTitle(u"选择要导入的 "_s + word() + u"资料（共"_s + QString::number(m_staged.size())
                              + u"条记录）"_s);
}

void ImportWizard::setAllTicked(bool ticked)
{
    for (StagedRow &row : m_staged)
        row.ticked = ticked;
    // Import stays enabled only while this box has ticked all rows; unticking all disables it.
    m_import->setEnabled(ticked);
    showStaged();
}

void ImportWizard::runImport()
{
    // With nothing staged there is only a message and no import.
    if (m_staged.isEmpty()) {
        Dialogs::messages().information(MappingImport::Texts::noData);
        return;
    }
    Options options;
    options.goodsClass = m_class;
    options.autoNumber = m_autoNumber->isChecked();
    options.uniqueNames = m_uniqueNames->isChecked();
    const bool done = Errors::guard([&] {
        // Suppliers, customers, and goods sheets with fewer than backgroundRows rows are imported
        // here on the GUI thread.
        if (!goods() || m_staged.size() < backgroundRows) {
            m_summary = importRows(m_target, m_table, m_mapping, m_staged, options);
            return;
        }
        // A large sheet is imported off the GUI thread, the window painted.
        Staged staged = m_staged;
        Summary summary;
        const qint64 total = qint64(staged.size());
        LongWork::runOnAccountSet(this, u"正在导入商品信息…"_s,
                                  [&](Db::Connection &, const Db::Progress &progress) {
                                      summary = importRows(m_target, m_table, m_mapping, staged, options,
                                                           [&](int rows) { progress(rows, total); });
                                  });
        m_staged = staged;
        m_summary = summary;
    });
    // The grid is redrawn in either case, so statuses set by importRows appear even when no
    // summary follows.
    showStaged();
    // The summary text appears only when Errors::guard returned true.
    if (done)
        Dialogs::messages().information(m_summary.text());
}
