/*
 * Wraps the Backup service's copy and automatic backup in LongWork, which runs each with a
 * progress display and returns its result. automaticBackup first plans and then carries the plan
 * out; a planning error and an outcome's failure are each shown as a message, and each ends the
 * call.
 */
#include "backupwork.h"

#include "backupforms.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "dialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace BackupWork {

Backup::Copy copyDatabase(QWidget *parent, QProgressBar *bar, const QString &sourceFile,
                          const QString &folder, const QString &name, const QString &infix)
{
    return LongWork::run(parent, Texts::backingUp, bar, [&](const Db::Progress &progress) {
        return Backup::copyDatabase(sourceFile, folder, name, infix, progress);
    });
}

void automaticBackup(QWidget *parent)
{
    if (LongWork::busy())
        return;
    std::optional<Backup::Plan> plan;
    try {
        // A database error while planning is shown as the backup-failure text followed by the
        // error's own text.
        plan = Backup::automaticPlan();
    } catch (const DbError &e) {
        Dialogs::messages().information(BackupForms::Texts::failed + e.text());
        return;
    }
    if (!plan)
        return;
    const Backup::Outcome outcome =
        LongWork::run(parent, Texts::backingUp, nullptr, [&plan](const Db::Progress &progress) {
            return Backup::carryOut(*plan, progress);
        });
    if (outcome.failed())
        Dialogs::messages().information(outcome.failure);
}

} // namespace BackupWork
