// The document window's shared helpers (documentframe.h); the window and
// its tabs keep their own code in their own files.
#include "documentframe.h"

#include "clock.h"
#include "dialogs.h"
#include "documentwindow.h"
#include "edits.h"
#include "lookuppanel.h"
#include "services/session.h"

#include <QDate>
#include <QLabel>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace Frames::DocumentFrame {

QLabel *label(const QString &text)
{
    return new QLabel(text);
}

QToolButton *partyChooserButton(const QString &objectName, DocumentWindow &window,
                                FilteredLineEdit *box, bool keepFilter)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(QStringLiteral("…"));
    button->setFocusPolicy(Qt::NoFocus);
    // The panel is made after the tabs, so it is looked up at the click.
    QObject::connect(button, &QToolButton::clicked, box, [&window, box, keepFilter] {
        LookupPanel *panel = window.secondPartyPanel();
        panel->setBox(box);
        if (keepFilter)
            panel->showPanel();
        else
            panel->showAll();
    });
    return button;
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
