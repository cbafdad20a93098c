#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// What the backup and restore windows share: their texts, the folder and
// file choosers behind their browse buttons, and the step that makes saved
// backup settings take effect at once.
namespace BackupForms {

namespace Texts {
inline const QString pathRequired = QStringLiteral("备份路径必须填写！");
inline const QString done = QStringLiteral("备份完成！");
inline const QString failed = QStringLiteral("备份失败：");
inline const QString folderMissing = QStringLiteral("备份失败，文件夹不存在！");
inline const QString chooseFolder = QStringLiteral("选择备份目录");
// The restore's file dialog: backup files first, any file second.
inline const QString backupFilter = QStringLiteral("备份文件 (*.DAT);;所有文件 (*)");
inline const QString explanationTitle = QStringLiteral("说明：");
// The line breaks fall where the panel wraps the text.
inline const QString explanation = QStringLiteral(
    "          自动进行备份的“时间间隔”是指软件持续运行的时间(即，每次打开\n"
    "到第一次关闭)。比如设置为“每隔1小时备份一次”，那么软件打开后开始\n"
    "计时，计够一个小时，就会自动备份一次数据。如果中间重新打开软件，\n"
    "将会重新从零开始计时。");
} // namespace Texts

// The folder chooser "选择备份目录" starting at the edit's folder; a chosen
// folder replaces the edit's text, a cancel leaves it.
void chooseFolder(QLineEdit &edit);
// The file open dialog for a backup file to restore, offering backup files
// first. It starts at the edit's file; without one, in the folder last used
// for backup files, and when none is remembered, in the backup folder of
// the backup settings (where the backups are). A chosen file replaces the
// edit's text, a cancel leaves it.
void chooseFile(QLineEdit &edit, const QString &caption);

// The explanation of the backup interval, a hidden panel over `parent` with
// its close button "关闭(Esc)" (objectNames RzPanel_Msg, labMsg, btnClose).
QFrame *makeExplanationPanel(QWidget *parent, QPushButton **closeButton);

// The folder line with its browse button "..." (tPath, btnBack).
QHBoxLayout *makePathRow(QLineEdit **path, QPushButton **browse);
// A "..." browse button just wide enough for its three dots in every skin:
// a skin's button padding would otherwise hide them in a narrow button.
void fitBrowseButton(QPushButton *button);

// The button row "确定(F5)" "退出(Esc)" (btnOK, btnExit), right-aligned.
QHBoxLayout *makeOkExitButtons(QPushButton **ok, QPushButton **exit);

// The login state's backup settings read again from the open account set
// and the main window's automatic backup timer set after them.
void applyBackupSettings();

} // namespace BackupForms
