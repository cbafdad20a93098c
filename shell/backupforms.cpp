#include "backupforms.h"

#include "dialogs.h"
#include "services/session.h"
#include "startup.h"
#include "tf_main.h"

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
    const QString file = Dialogs::fileDialogs().openFileName(caption, edit.text().trimmed(), {});
    if (!file.isEmpty())
        edit.setText(file);
}

void applyBackupSettings()
{
    Session::loadSettings();
    // Without the main window (a window tested alone) there is no timer.
    if (auto *main = dynamic_cast<TF_Main *>(Startup::mainWindow()))
        main->applyBackupTimer();
}

} // namespace BackupForms
