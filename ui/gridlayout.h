#pragma once

#include "basedialog.h"

#include <QString>

class DataGrid;
class QPushButton;

// The tip shown before a user rearranges a list's columns: how to drag
// widths and positions and that the right mouse button saves the result.
// "确定(F5)" arms the save command of the list (the hand-over value
// layoutEditing becomes "1"); "退出(Esc)" only closes. F5 and Esc are the
// form's keys, seen before any of its controls.
class TF_GridMsg : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_GridMsg(QWidget *parent = nullptr);

    // The form's key in the FormRegistry.
    static const QString formKey;
    // The one instance, made through the FormRegistry on first use and kept.
    static TF_GridMsg &instance();

    // The opening routine: clears layoutEditing.
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void btnOKClick();
    void btnCancelClick();

private:
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Column layouts of list grids kept beside the program, one file per list:
// AppPaths::path("Layout/<name>.ini"), our own ini format (the columns in
// screen order with width and visibility).
namespace GridLayout {

// The layout file of a list. Names are the program's own ("spxxgl", "kccx");
// a name with a path separator is refused (std::invalid_argument).
QString layoutFile(const QString &name);

// Shows TF_GridMsg modally (centred on the screen), then switches the grid's automatic column width
// off (whichever button closed the tip), so widths can be dragged.
void showLayoutTip(DataGrid &grid);

// Writes the grid's layout (the folder is made when missing, the file
// written anew), shows "布局调整成功！" and clears layoutEditing. A file that
// cannot be written throws std::runtime_error; nothing is shown then.
void saveGridLayout(const QString &name, const DataGrid &grid);

// Clears layoutEditing; when the list has a layout file, switches the grid's
// automatic column width off and restores the stored order, widths and
// visibility (DataGrid::restoreColumnStates: columns added since keep their
// declared place, stored columns the grid lacks are dropped, rights still
// hide what they hide). A file that is not a layout of ours is ignored.
void loadGridLayout(const QString &name, DataGrid &grid);

// The layout item of a list's popup menu: "保存当前列表布局(&B)" while
// layoutEditing is "1", else "定义列表布局(&B)"; the command saves the layout
// or shows the tip accordingly.
QString layoutCommandCaption();
void runLayoutCommand(const QString &name, DataGrid &grid);

} // namespace GridLayout
