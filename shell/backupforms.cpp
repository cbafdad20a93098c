/*
 * Builds the pieces the backup and restore windows share, and the choosers behind their browse
 * buttons. Each widget maker hands back the buttons and edits it creates through out-pointers, so
 * that the calling window can connect their signals. Each returns a layout with no parent, which
 * the caller adds to its own. The choosers only write a chosen path into a line edit; saving it,
 * and calling applyBackupSettings so the settings take effect, is left to the window.
 */
#include "backupforms.h"
#include <QVBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QHBoxLayout>
#include <QFrame>

#include "dialogs.h"
#include "services/backupsettings.h"
#include "services/session.h"
#include "startup.h"
#include "tf_main.h"

#include <QFileInfo>
#include <QLineEdit>

namespace BackupForms {

void chooseFolder(QLineEdit &edit)
{
    const QString folder =
        Dialogs::fileDialogs().existingDirectory(Texts::chooseFolder, edit.text().trimmed());
    if (!folder.isEmpty())
        edit.setText(folder);
}

void chooseFile(QLineEdit &edit, const QString &caption)
{
    QString start = edit.text().trimmed();
    // The stored backup folder is tried only when the edit is empty and no folder is remembered
    // for backup files; otherwise the empty start leaves the dialog to the folder it remembers.
    // Example: an empty edit, nothing remembered and a stored path " /data/bak " naming an
    // existing folder: the dialog opens in /data/bak.
    if (start.isEmpty() && Dialogs::lastFolder(Dialogs::fileKind(Texts::backupFilter)).isEmpty()) {
        const std::optional<BackupSettings::Settings> stored = BackupSettings::load();
        // A folder that is gone is no start: the dialog's own fallback is.
        if (stored && QFileInfo(stored->path.trimmed()).isDir())
            start = stored->path.trimmed();
    }
    const QString file = Dialogs::fileDialogs().openFileName(caption, start, Texts::backupFilter);
    if (!file.isEmpty())
        edit.setText(file);
}

void applyBackupSettings()
{
    // The settings are read again before the timer is set, so that the timer goes by the settings
    // just read.
    Session::loadSettings();
    // Without the main window (a window tested alone) there is no timer.
    if (auto *main = dynamic_cast<TF_Main *>(Startup::mainWindow()))
        main->applyBackupTimer();
}

QFrame *makeExplanationPanel(QWidget *parent, QPushButton **closeButton)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("RzPanel_Msg"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto *title = new QLabel(Texts::explanationTitle);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *text = new QLabel(Texts::explanation);
    text->setObjectName(QStringLiteral("labMsg"));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    *closeButton = new QPushButton(QStringLiteral("关闭(Esc)"));
    (*closeButton)->setObjectName(QStringLiteral("btnClose"));
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    // Stretch 1 gives the text the spare height, which keeps the button row at the bottom of the
    // panel.
    layout->addWidget(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(*closeButton);
    layout->addLayout(buttons);
    panel->hide();
    return panel;
}

void fitBrowseButton(QPushButton *button)
{
    button->setStyleSheet(QStringLiteral("padding-left: 2px; padding-right: 2px; min-width: 0px;"));
    // The width is the text's advance plus 20 px: if "..." measures 12 px, the button is 32 px
    // wide.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
}

QHBoxLayout *makePathRow(QLineEdit **path, QPushButton **browse)
{
    *path = new QLineEdit;
    (*path)->setObjectName(QStringLiteral("tPath"));
    *browse = new QPushButton(QStringLiteral("..."));
    (*browse)->setObjectName(QStringLiteral("btnBack"));
    fitBrowseButton(*browse);
    auto *row = new QHBoxLayout;
    row->addWidget(*path, 1);
    row->addWidget(*browse);
    return row;
}

QHBoxLayout *makeOkExitButtons(QPushButton **ok, QPushButton **exit)
{
    *ok = new QPushButton(QStringLiteral("确定(F5)"));
    (*ok)->setObjectName(QStringLiteral("btnOK"));
    *exit = new QPushButton(QStringLiteral("退出(Esc)"));
    (*exit)->setObjectName(QStringLiteral("btnExit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(*ok);
    buttons->addWidget(*exit);
    return buttons;
}

} // namespace BackupForms
