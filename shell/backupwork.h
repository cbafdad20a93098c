#pragma once

#include "longwork.h"
#include "services/backup.h"

#include <QString>

class QProgressBar;
class QWidget;

// The backups made as long work (LongWork): their texts, the copy with its
// progress, and the timer's and the exit's backup.
namespace BackupWork {

namespace Texts {
inline const QString backingUp = QStringLiteral("正在备份数据库，请稍候……");
inline const QString upgrading = QStringLiteral("正在升级数据库，请稍候……");
inline const QString clearing = QStringLiteral("正在清理数据，请稍候……");
inline const QString settling = QStringLiteral("正在结算数据，请稍候……");
} // namespace Texts

// Backup::copyDatabase on a worker thread, its progress on `bar` or in the
// progress dialog.
Backup::Copy copyDatabase(QWidget *parent, QProgressBar *bar, const QString &sourceFile,
                          const QString &folder, const QString &name, const QString &infix = {});

// The automatic and the exit backup of the current account set, with the
// progress dialog over `parent`; a failure is shown and the program goes
// on. Nothing when no backup folder is set, or when another long work runs
// (a timer's turn then passes).
void automaticBackup(QWidget *parent);

} // namespace BackupWork
