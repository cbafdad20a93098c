#pragma once

#include "formregistry.h"

#include <QList>
#include <QString>

// Every command of the main window in one table: where its button sits, what
// it says, which rights open it, the text a denied operator reads, and what
// it opens. The main window builds its pages from this table and runs every
// button through the same gate, so a command's right and its denial text are
// written once.
namespace Commands {

// The six command pages, one per right group.
struct Page
{
    int number;         // 1..6
    QString button;     // the page button on the left ("menu1_btn")
    QString panel;      // the page panel ("RzPanel_Menu1")
    QString caption;    // "入库管理"
    QString rightGroup; // the jxc_role column of the page's rights ("cggl")
    QString hint;       // the line under the page's heading
};

const QList<Page> &pages();

enum class Action {
    OpenForm,       // opens the form under `target` in the FormRegistry
    Chain,          // passes its own gate, then runs the command `target` with its gate
    ChangeOperator, // the login dialog in change-of-operator mode
    Exit            // closes the main window (the exit question follows)
};

// Where a button sits on the window.
enum class Place {
    Centre,   // the page's grid of large buttons, at (row, column)
    Shortcut, // the page's right-hand column of shortcuts, at slot `row`
    TopBar    // the bar at the top, at slot `column`
};

struct Right
{
    QString group;    // jxc_role column
    int position;     // 1-based position in the right string
    QString caption;  // the position's name in the role editor
};

struct Command
{
    QString objectName;   // the button's objectName ("btn_Menu1_Btn1")
    int page;             // 1..6; 0 for the top bar
    Place place;
    int row;
    int column;
    QString caption;      // the button's text
    QChar glyph;          // the character drawn on the button's icon
    // Tested in order; the first granted one opens. Empty: no check.
    QList<Right> rights;
    // What the denied operator reads after deniedPrefix ("采购入库！").
    QString denial;
    Action action;
    QString target;       // form key, or the chained command's objectName
    // The opener tells the window it was opened from the menu
    // (FormDialog::setOpenedFromMenu), so that it takes today as the
    // document date.
    bool fromMenu = false;
    // Shown only while scan-code payment is switched on.
    bool scanPayOnly = false;
};

const QList<Command> &all();
// The stock query's button: the other pages' stock-query buttons pass their
// own right and then run this one with its gate.
inline const QString stockQuery = QStringLiteral("img_Menu3_Cangku");
// The command of a button; nullptr for an unknown name.
const Command *find(const QString &objectName);
// "您没有权限进行" + the command's denial text.
QString denialMessage(const Command &command);

// The main window's own texts.
namespace Texts {
inline const QString deniedPrefix = QStringLiteral("您没有权限进行");
// Shown for a command whose window is not part of the program yet.
inline const QString notYet = FormRegistry::notYetText();
inline const QString systemName = QStringLiteral("Palvex管理系统 ");
inline const QString homeUrlPrefix = QStringLiteral("管理软件  ");
inline const QString homeUrlSuffix = QStringLiteral("是专家");
inline const QString operatorPane = QStringLiteral("操作员：");
inline const QString accountSetPane = QStringLiteral("当前帐套:");
inline const QString helpPane = QStringLiteral("按F1键查看帮助文档  ");
inline const QString lockPane = QStringLiteral("按F2键锁定屏幕");
inline const QString exitQuestion = QStringLiteral("是否要退出系统？");
inline const QString exitLog = QStringLiteral("退出系统");
inline const QString helpFile = QStringLiteral("readme.htm");
inline const QString shortcutsTitle = QStringLiteral("常用功能");
} // namespace Texts

// Windows the main window opens by itself (not from a button).
namespace Forms {
inline const QString screenLock = QStringLiteral("TF_Xtsd");    // F2
inline const QString dailyTip = QStringLiteral("TF_Mryt");      // after each login
inline const QString reminders = QStringLiteral("TF_Kcbj");     // after each login
} // namespace Forms

} // namespace Commands
