// The document window's shared helpers (documentframe.h); the window and
// its tabs keep their own code in their own files.
#include "documentframe.h"

#include "clock.h"
#include "dialogs.h"
#include "services/session.h"

#include <QDate>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace Frames::DocumentFrame {

QLabel *label(const QString &text)
{
    return new QLabel(text);
}

bool granted(const Ledger::Right &right)
{
    return right.position <= 0 || Session::hasRight(right.column, right.position);
}

void inform(const QString &text)
{
    Dialogs::messages().information(text);
}

bool confirmed(const QString &text)
{
    return Dialogs::messages().question(text) == Dialogs::Answer::Yes;
}

std::optional<Ledger::Answers> ask(const Ledger::Check &check)
{
    Ledger::Answers answers;
    for (const Ledger::Question &q : check.questions) {
        if (!confirmed(q.text))
            return std::nullopt;
        answers.accepted << q.kind;
    }
    return answers;
}

bool reviewOnSave()
{
    const QString &text = Session::state().paramReviewOnSave;
    return text != u"0"_s && text != u"False"_s;
}

QString partyFilter(const QString &text, const DocumentDescriptor &d)
{
    const QString party = text.trimmed();
    if (party == d.allPartiesText || party == d.currentPartiesText)
        return {};
    return party;
}

QString firstOfMonth(const QDate &day)
{
    return Clock::dateText(QDate(day.year(), day.month(), 1));
}

} // namespace Frames::DocumentFrame
