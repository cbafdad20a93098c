/*
 * Turns each date preset into a from/to pair and offers the presets as a popup menu on a tool
 * button. The constructor builds one action per entries() item, and a click pops the menu.
 * Choosing an action calls applyPreset(), which works out the range from today's date, writes it
 * into the edits given by setDateEdits(), then emits presetChosen(). Edits that were never given
 * are skipped.
 */
#include "datepreset.h"

#include "clock.h"
#include "edits.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where the menu drops, measured from the button's top edge.
constexpr int menuOffset = 26;

} // namespace

const QList<DatePresets::Entry> &DatePresets::entries()
{
    // Built once on the first call and returned by reference; its order is the menu order.
    static const QList<Entry> list = {
        {Preset::Today, u"今天(&T)"_s, u"btnT1"_s},
        {Preset::Yesterday, u"昨天(&U)"_s, u"btnU1"_s},
        {Preset::DayBefore, u"前天(&V)"_s, u"btnV1"_s},
        {Preset::LastSevenDays, u"最近七天(&W)"_s, u"btnW1"_s},
        {Preset::SinceLastMonth, u"最近一月(&X)"_s, u"btnX1"_s},
        {Preset::ThisMonth, u"本月(&Y)"_s, u"btnY1"_s},
        {Preset::LastMonth, u"上月(&Z)"_s, u"btnZ1"_s},
        {Preset::AllTime, u"所有时间(&A)"_s, u"btnAllTime"_s},
    };
    return list;
}

DatePresets::Range DatePresets::range(Preset preset, const QDate &today)
{
    const QDate firstOfMonth(today.year(), today.month(), 1);
    // addMonths(-1) crosses the year, so January 1 gives December 1 of the year before.
    const QDate firstOfLastMonth = firstOfMonth.addMonths(-1);
    switch (preset) {
    case Preset::Today:
        return {today, today};
    case Preset::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Preset::DayBefore:
        return {today.addDays(-2), today.addDays(-2)};
    case Preset::LastSevenDays:
        // Both ends are inclusive, so the 10th gives the 3rd through the 10th.
        return {today.addDays(-7), today};
    case Preset::SinceLastMonth:
        return {firstOfLastMonth, today};
    case Preset::ThisMonth:
        return {firstOfMonth, today};
    case Preset::LastMonth:
        // The day before this month's first is the previous month's last day, whatever its length.
        // From the 15th of March this gives the 1st to the last day of February.
        return {firstOfLastMonth, firstOfMonth.addDays(-1)};
    case Preset::AllTime:
        return {QDate(2000, 1, 1), QDate(9999, 12, 31)};
    }
    return {today, today}; // defensive: every preset is handled above
}

DatePresets::Range DatePresets::range(Preset preset)
{
    return range(preset, Clock::today());
}

QString DatePresets::rangeEndText(const QString &dateText)
{
    return dateText + u" 23:59:59"_s;
}

QString DatePresets::rangeEndText(const QDate &date)
{
    return rangeEndText(Clock::dateText(date));
}

DatePresetButton::DatePresetButton(QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    setArrowType(Qt::DownArrow);
    m_menu->setObjectName(u"PopupMenu_Date"_s);
    for (const DatePresets::Entry &entry : DatePresets::entries()) {
        QAction *action = m_menu->addAction(entry.caption);
        action->setObjectName(entry.objectName);
        const DatePresets::Preset preset = entry.preset;
        // The preset is captured by value, so each action applies its own entry.
        connect(action, &QAction::triggered, this, [this, preset] { applyPreset(preset); });
    }
    connect(this, &QToolButton::clicked, this, &DatePresetButton::showPresetMenu);
}

void DatePresetButton::setDateEdits(DateEdit *from, DateEdit *to)
{
    m_from = from;
    m_to = to;
}

void DatePresetButton::showPresetMenu()
{
    m_menu->popup(mapToGlobal(QPoint(0, menuOffset)));
}

void DatePresetButton::applyPreset(DatePresets::Preset preset)
{
    // Today is read at the moment of choosing, not when the menu was built.
    const DatePresets::Range r = DatePresets::range(preset);
    if (m_from)
        m_from->setValue(r.from);
    if (m_to)
        m_to->setValue(r.to);
    // Emitted after both edits hold the new range, so a handler reads the new dates.
    emit presetChosen(preset);
}
