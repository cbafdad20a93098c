/*
 * Lets the user rearrange a grid's columns and keep the result. When the session's layoutEditing
 * flag is not "1", runLayoutCommand shows the tip dialog, whose OK sets the flag. When it is set,
 * the next run of the command writes the grid's column states to an INI file named after the list.
 * loadGridLayout reads that file back whenever it exists and carries the expected version. Opening
 * the tip, saving and loading all clear the flag, and layoutCommandCaption follows it to choose
 * between the define and save captions.
 */
#include "gridlayout.h"

#include "apppaths.h"
#include "datagrid.h"
#include "dialogs.h"
#include "formregistry.h"
#include "services/session.h"
#include "skins.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The texts of the layout tip and the layout commands.
namespace Texts {
const QString caption = u"列表信息界面布局调整操作提示"_s;
const QString heading = u"操作提示："_s;
const QString line1 = u"您可以用鼠标调整当前列表中的列的宽度，"_s;
const QString line2 = u"可以使用鼠标移动列的位置。"_s;
const QString line3a = u"调整结束后使用"_s;
const QString line3b = u"鼠标右键"_s;
const QString line3c = u"保存调整的结果。"_s;
const QString ok = u"确定(F5)"_s;
const QString cancel = u"退出(Esc)"_s;
const QString saved = u"布局调整成功！"_s;
const QString defineItem = u"定义列表布局(&B)"_s;
const QString saveItem = u"保存当前列表布局(&B)"_s;
} // namespace Texts

// The layout file: version 1, then the columns in screen order.
constexpr int layoutVersion = 1;
// The file holds this version key, then a "columns" array whose items carry field, width and
// visible.
const QString versionKey = u"layout/version"_s;
const QString columnsKey = u"columns"_s;

} // namespace

// ---- TF_GridMsg -------------------------------------------------------------------

const QString TF_GridMsg::formKey = u"TF_GridMsg"_s;

TF_GridMsg::TF_GridMsg(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"F_GridMsg"_s);
    setWindowTitle(Texts::caption);

    auto *heading = new QLabel(Texts::heading, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *line1 = new QLabel(Texts::line1, this);
    auto *line2 = new QLabel(Texts::line2, this);
    auto *line3a = new QLabel(Texts::line3a, this);
    auto *line3b = new QLabel(Texts::line3b, this);
    line3b->setFont(bold);
    Skins::setTone(line3b, Skins::Tone::Warning);
    auto *line3c = new QLabel(Texts::line3c, this);

    m_ok = new QPushButton(Texts::ok, this);
    m_ok->setObjectName(u"btnOK"_s);
    m_cancel = new QPushButton(Texts::cancel, this);
    m_cancel->setObjectName(u"btnCancel"_s);
    connect(m_ok, &QPushButton::clicked, this, &TF_GridMsg::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &TF_GridMsg::btnCancelClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(8);
    layout->addWidget(heading);
    auto *text = new QVBoxLayout;
    text->setContentsMargins(24, 0, 0, 0);
    text->addWidget(line1);
    text->addWidget(line2);
    auto *line3 = new QHBoxLayout;
    line3->setSpacing(0);
    line3->addWidget(line3a);
    line3->addWidget(line3b);
    line3->addWidget(line3c);
    line3->addStretch();
    text->addLayout(line3);
    layout->addLayout(text);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // The dialog is fixed at its size hint, grown to at least 400 by 200.
    setFixedSize(sizeHint().expandedTo(QSize(400, 200)));
}

TF_GridMsg &TF_GridMsg::instance()
{
    FormRegistry &registry = FormRegistry::instance();
    // The tip registers itself on first use, so callers need not register it at start-up; the
    // registry then makes it once and keeps it.
    if (!registry.contains(formKey))
        registry.add<TF_GridMsg>(formKey);
    return *registry.form<TF_GridMsg>(formKey);
}

void TF_GridMsg::formActivate()
{
    // Each opening clears the flag first, so closing without OK leaves the grid outside editing
    // mode.
    Session::handOver().layoutEditing.clear();
}

void TF_GridMsg::btnOKClick()
{
    // With the flag at "1", the next runLayoutCommand saves instead of showing this tip.
    Session::handOver().layoutEditing = u"1"_s;
    accept();
}

void TF_GridMsg::btnCancelClick()
{
    reject();
}

// F5 and Esc act as the two buttons and report the key as handled; any other key returns false.
bool TF_GridMsg::formKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        btnOKClick();
        return true;
    case Qt::Key_Escape:
        btnCancelClick();
        return true;
    default:
        return false;
    }
}

// ---- Layout files ------------------------------------------------------------------

QString GridLayout::layoutFile(const QString &name)
{
    // Names that could leave the Layout folder are rejected: empty ones, ones with either slash,
    // and ones starting with a dot, which covers "..".
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        throw std::invalid_argument("not a layout name: " + name.toStdString());
    return AppPaths::path(u"Layout/"_s + name + u".ini"_s);
}

void GridLayout::showLayoutTip(DataGrid &grid)
{
    TF_GridMsg::instance(); // registered and made on first use
    FormRegistry::instance().open(TF_GridMsg::formKey, [](FormDialog &form) {
        // This runs after open() has centred the form on its owner, so the tip ends up centred on
        // the primary screen instead.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            form.move(screen->availableGeometry().center() - form.rect().center());
    });
    // Automatic widths are switched off whether the tip ended with OK or cancel, so widths the
    // user drags are not resized.
    grid.setAutoColumnWidth(false);
}

void GridLayout::saveGridLayout(const QString &name, const DataGrid &grid)
{
    const QString path = layoutFile(name);
    // The Layout folder is created when missing; failing that, the error carries the native path.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error(
            (u"布局文件不能保存：\n"_s + QDir::toNativeSeparators(path)).toStdString());
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.clear(); // the file is written anew, never merged with an older one
        settings.setValue(versionKey, layoutVersion);
        // The states come in screen order, and that order is written as the array order.
        const QList<Grid::ColumnState> states = grid.columnStates();
        settings.beginWriteArray(columnsKey, int(states.size()));
        for (int i = 0; i < states.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(u"field"_s, states[i].field);
            settings.setValue(u"width"_s, states[i].width);
            settings.setValue(u"visible"_s, states[i].visible);
        }
        settings.endArray();
        // sync comes before the status check so that write failures show up in status().
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw std::runtime_error(
                (u"布局文件不能保存：\n"_s + QDir::toNativeSeparators(path)).toStdString());
    }
    // The success message comes only after the inner block has closed the settings object.
    Dialogs::messages().information(Texts::saved);
    Session::handOver().layoutEditing.clear();
}

void GridLayout::loadGridLayout(const QString &name, DataGrid &grid)
{
    Session::handOver().layoutEditing.clear();
    const QString path = layoutFile(name);
    // With no file, the grid stays as the window declared it.
    if (!QFileInfo(path).isFile())
        return;
    QList<Grid::ColumnState> states;
    {
        QSettings settings(path, QSettings::IniFormat);
        // A damaged or foreign file leaves the list as the window declared
        // it, rather than stopping the window from opening.
        if (settings.status() != QSettings::NoError
            || settings.value(versionKey).toInt() != layoutVersion)
            return;
        const int count = settings.beginReadArray(columnsKey);
        for (int i = 0; i < count; ++i) {
            settings.setArrayIndex(i);
            const QString field = settings.value(u"field"_s).toString();
            // Items without a field are dropped; a missing visible reads as true, and a missing
            // width reads as 0.
            if (field.isEmpty())
                continue;
            states << Grid::ColumnState{field, settings.value(u"width"_s).toInt(),
                                        settings.value(u"visible"_s, true).toBool()};
        }
        settings.endArray();
    }
    // As with the tip, automatic widths go off so that the restored widths are the ones kept.
    grid.setAutoColumnWidth(false);
    grid.restoreColumnStates(states);
}

QString GridLayout::layoutCommandCaption()
{
    // Only the exact text "1" counts as editing; any other value, empty included, gives the define
    // caption.
    return Session::handOver().layoutEditing == u"1" ? Texts::saveItem : Texts::defineItem;
}

void GridLayout::runLayoutCommand(const QString &name, DataGrid &grid)
{
    // The same command first shows the tip and, after OK, saves; each of saving and the tip's
    // opening clears the flag again.
    if (Session::handOver().layoutEditing == u"1")
        saveGridLayout(name, grid);
    else
        showLayoutTip(grid);
}
