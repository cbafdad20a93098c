#pragma once

#include "basedialog.h"
#include "services/goodsrecords.h"

class ClassCommands;
class ClassTree;
class DataGrid;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SearchBox;

// "商品信息管理": the goods class tree with its class commands beside the
// goods list with its toolbar, search and commands. Every read and write
// goes through core (GoodsClass, GoodsRecords). The only hand-over value
// kept is the layout helper's layoutEditing; the editors, dialogs and
// viewers it opens get what they work on as opener parameters.
class TF_Spxxgl : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl(QWidget *parent = nullptr);

    // The origin the goods editors are opened with from here; the add
    // editor also gets the copied goods' id for a paste, the modify editor
    // the goods' id.
    static inline const QString origin = QStringLiteral("spxxgl");

    ClassTree *tree() const { return m_tree; }
    DataGrid *grid() const { return m_grid; }
    SearchBox *searchBox() const { return m_tkey; }
    QLineEdit *classSearchBox() const { return m_tname; }
    QCheckBox *showDisabledBox() const { return m_chkDisp; }
    QMenu *gridMenu() const { return m_gridMenu; }
    ClassCommands *classCommands() const { return m_classCommands; }
    QAction *gridAction(const QString &text) const;

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    // Reads the list again as last asked (keeping the class filter off).
    void reloadList();
    // Enables the grid menu's items for the focused row.
    void updateGridMenu();

    // Commands (the grid's focused or selected rows).
    void addGoods();
    void modifyGoods();
    void deleteGoods();
    void copyGoods();
    void pasteGoods();
    void changeClass();
    void batchDelete();
    void forbid();
    void batchForbid();
    void modifyShortCode();
    void showClassGoods();
    void wholesalePrices();
    void printSelectedTags();
    void printAllTags();
    void printList();
    void showPicture();
    void exportList();
    void moveClass();
    // The class searches of the left panel.
    void classSearchTyped(const QString &text);
    void classSearchButton();

private:
    void filterByClass();
    void search(const QString &text);
    void showDisabledGoods();
    void updateFooter();
    void reloadTree(int key);
    QList<qint64> selectedIds() const;
    bool hasRows() const;
    void previewTags(const Db::Rows &rows);

    ClassTree *m_tree;
    ClassCommands *m_classCommands;
    QLineEdit *m_tname;
    QPushButton *m_btnSearch;
    SearchBox *m_tkey;
    QLabel *m_keyLabel;
    QPushButton *m_btnSearch2;
    QCheckBox *m_chkDisp;
    DataGrid *m_grid;
    QMenu *m_gridMenu;
    QAction *m_forbidAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_layoutAction = nullptr;
    QPushButton *m_importAux;
    GoodsRecords::ListQuery m_query;
    bool m_copyPending = false;
    qint64 m_copiedId = 0;
};
