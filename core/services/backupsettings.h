#pragma once

#include <QString>
#include <optional>

// The backup settings of the open account set: the one row of jxc_backup
// (folder, automatic backup with its interval, days the copies are kept,
// backup on exit). Each account set keeps its own, so a login to another
// set brings that set's settings. The login state mirrors them
// (Session::loadSettings), and the main window's backup timer follows the
// login state, so a caller that saves them reloads both.
namespace BackupSettings {

struct Settings
{
    bool autoBackup = false;   // back_auto
    int hours = 1;             // back_sj: 1 to 24
    int days = 7;              // back_days: 0 keeps every copy
    QString path;              // back_path
    bool onExit = false;       // back_exit
};

// The longest folder stored: a longer one is used for the copy at hand but
// stored empty, which stops the automatic and exit backups.
inline constexpr int maxPathLength = 128;

// The stored row (the first by id); none when the table is empty.
std::optional<Settings> load();

// Replaces the stored row by `settings`, the folder trimmed and stored only
// when it has at most maxPathLength characters. A Tx must be open.
void save(const Settings &settings);

// Stores the folder and the exit flag of the setup guide's backup, keeping
// the automatic backup as it is; without a row, one is made with automatic
// backup off, 1 hour and 7 days. A Tx must be open.
void saveFolderAndExit(const QString &path, bool onExit);

} // namespace BackupSettings
