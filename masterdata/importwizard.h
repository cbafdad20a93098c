#pragma once

#include "basedialog.h"
#include "imports/mappingimport.h"
#include "sheet/templates.h"

class ClassTree;
class DataGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The column-mapping import wizard over MappingImport: goods show four
// panels (introduction, class, mapping, staged rows), suppliers and
// customers the last two. "上一步" only switches panels, so a later step
// works on the file and mapping last read.
class ImportWizard : public FormDialog
{
    Q_OBJECT
public:
    explicit ImportWizard(MappingImport::Target target, QWidget *parent = nullptr);

    // A goods import of at least this many staged rows runs off the GUI
    // thread with a progress dialog.
    static constexpr int backgroundRows = 200;

    void formActivate() override;

    // The steps, as the buttons run them.
    void start();                              // "准备开始"
    void chooseClass();                        // a click in the class tree
    void classNext();                          // panel 2 "下一步"
    void openFile();                           // "打开文件"
    bool readFile(const QString &path);        // the file chosen
    void mappingNext();                        // panel 3 "下一步"
    void showPanel(int panel);                 // 1 .. 4
    void setAllTicked(bool ticked);            // "全选" of the partner members
    void runImport();                          // "导入"

    const MappingImport::Mapping &mapping() const { return m_mapping; }
    const MappingImport::Staged &staged() const { return m_staged; }
    MappingImport::Summary lastSummary() const { return m_summary; }
    DataGrid *mappingGrid() const { return m_mapGrid; }
    DataGrid *stagedGrid() const { return m_stagedGrid; }
    QCheckBox *autoNumberBox() const { return m_autoNumber; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    ClassTree *classTree() const { return m_tree; }
    int currentPanel() const;

private:
    bool goods() const { return m_target == MappingImport::Target::Goods; }
    QString word() const;
    void showMapping();
    void showStaged();
    void mappingEdited(int row, const QString &field, const QVariant &value);
    void focusField(int row);
    void openTemplate();
    QPushButton *templateLink(QWidget *parent);

    MappingImport::Target m_target;
    Sheet::TemplateKind m_templateKind;
    QList<MappingImport::Field> m_fields;
    Sheet::Table m_table;
    MappingImport::Mapping m_mapping;
    MappingImport::Staged m_staged;
    MappingImport::GoodsClass m_class;
    MappingImport::Summary m_summary;

    QList<QWidget *> m_panels;
    ClassTree *m_tree = nullptr;
    QLabel *m_className = nullptr;
    QPushButton *m_classNext = nullptr;
    QGroupBox *m_mapBox = nullptr;
    DataGrid *m_mapGrid = nullptr;
    QCheckBox *m_autoNumber = nullptr;
    QPushButton *m_mapNext = nullptr;
    QGroupBox *m_stagedBox = nullptr;
    DataGrid *m_stagedGrid = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QCheckBox *m_uniqueNames = nullptr;
    QPushButton *m_import = nullptr;
};

// The three members, as the windows open them by key.
class TF_Spxxgl_Import : public ImportWizard
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Import(QWidget *parent = nullptr) : ImportWizard(MappingImport::Target::Goods, parent) {}
};

class TF_Ghsgl_Import : public ImportWizard
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Import(QWidget *parent = nullptr)
        : ImportWizard(MappingImport::Target::Suppliers, parent)
    {
    }
};

class TF_Khgl_Import : public ImportWizard
{
    Q_OBJECT
public:
    explicit TF_Khgl_Import(QWidget *parent = nullptr)
        : ImportWizard(MappingImport::Target::Customers, parent)
    {
    }
};
