#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QToolButton>

class DateEdit;
class QMenu;

// The date ranges the query windows offer on one button, the same in every
// window: the button drops a menu of presets; a preset sets the window's
// two date edits and the window runs its query.
namespace DatePresets {

enum class Preset {
    Today,          // 今天
    Yesterday,      // 昨天: that day alone
    DayBefore,      // 前天: that day alone
    LastSevenDays,  // 最近七天: seven days back to today
    SinceLastMonth, // 最近一月: the first day of the previous month to today
    ThisMonth,      // 本月: the first of this month to today
    LastMonth,      // 上月: the whole previous month
    AllTime         // 所有时间: 2000-01-01 to 9999-12-31
};

struct Range
{
    QDate from;
    QDate to;
};

// The presets in menu order, with the caption and the objectName of their
// menu item.
struct Entry
{
    Preset preset;
    QString caption;
    QString objectName;
};
const QList<Entry> &entries();

Range range(Preset preset, const QDate &today);
// The range on Clock::today().
Range range(Preset preset);

// The end of a range as the queries compare it: the date followed by
// " 23:59:59", so that every time of the last day is inside.
QString rangeEndText(const QString &dateText);
QString rangeEndText(const QDate &date);

} // namespace DatePresets

// The small drop-down button beside a window's two query dates. Its menu
// (objectName "PopupMenu_Date") opens 26 pixels below the button's top
// edge; a preset sets both date edits without their changed() signals and
// then raises presetChosen(), on which the window runs its query.
class DatePresetButton : public QToolButton
{
    Q_OBJECT
public:
    explicit DatePresetButton(QWidget *parent = nullptr);

    void setDateEdits(DateEdit *from, DateEdit *to);
    QMenu *presetMenu() const { return m_menu; }

    // Opens the menu where a click opens it.
    void showPresetMenu();
    // What choosing the preset from the menu does.
    void applyPreset(DatePresets::Preset preset);

signals:
    void presetChosen(DatePresets::Preset preset);

private:
    QMenu *m_menu;
    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
};
