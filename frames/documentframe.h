// The small helpers the document window's frame and its three tabs share:
// rights, boxes through the scripted services, party filters, kept forms.
// The window itself is documentwindow.h; each tab keeps its own file.
#pragma once

#include "documentdescriptor.h"
#include "formregistry.h"
#include "ledger/commands.h"

#include <QString>
#include <optional>

class FilteredLineEdit;
class DocumentWindow;
class QToolButton;

class QDate;
class QLabel;

namespace Frames::DocumentFrame {

// The number column of the headers and ledger rows.
inline const QString numberColumn = QStringLiteral("gl_djh");

QLabel *label(const QString &text);
// The "…" button beside a tab's party box: it opens the window's second party
// panel for that box, with every party or, when `keepFilter`, filtered by the box.
QToolButton *partyChooserButton(const QString &objectName, DocumentWindow &window,
                                FilteredLineEdit *box, bool keepFilter = false);

// A command without a right of its own (position 0) is open to everyone.
bool granted(const Ledger::Right &right);

void inform(const QString &text);
bool confirmed(const QString &text);

// Asks the questions of a check in order; the answers, or nullopt after a No.
std::optional<Ledger::Answers> ask(const Ledger::Check &check);

// The review-on-save setting is on unless it reads "0" or "False" (an empty
// text counts as on).
bool reviewOnSave();

// A party box's text as the lists take it: trimmed; the "every party"
// texts are no filter.
QString partyFilter(const QString &text, const DocumentDescriptor &d);

QString firstOfMonth(const QDate &day);

// The kept form of the key as a T once it has been made (the picker's and
// line editor's results), else nullptr.
template<class T>
T *keptForm(const QString &key)
{
    FormRegistry &forms = FormRegistry::instance();
    if (key.isEmpty() || !forms.contains(key) || !forms.isCreated(key))
        return nullptr;
    return qobject_cast<T *>(forms.form(key));
}

} // namespace Frames::DocumentFrame
