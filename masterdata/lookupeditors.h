#pragma once

#include "recordlist.h"
#include "services/lookups.h"

class QCheckBox;
class QLineEdit;
class QWidget;

// The lookup editors of regions (TF_Zone) and supplier types
// (TF_Ghsgl_Type), both "基本资料设置": a list with an entry panel
// (RzPanel_Operate) for adding and modifying in place, with an exclusive
// default flag. The region editor searches its code, name and initials as
// they are typed; the supplier type editor's outer "退出" hands the focused
// type to its opener (writeback.h), Esc does not.
class LookupEditor : public RecordList
{
    Q_OBJECT
public:
    enum class EntryMode { None, Add, Modi };

    explicit LookupEditor(Lookups::Table table, QWidget *parent = nullptr);

    // The opener's word (the supplier type editor writes back to it).
    void setCallerWord(const QString &word) { m_caller = word; }

    void formActivate() override;

    // 1: "添加" and "修改" enabled, the entry panel hidden; 0: the reverse.
    void setBtnStatus(int flag);
    // Loads the focused row into the entry panel for modification.
    void setModiValue();
    void addRecord() override;
    void modifyRecord() override;
    void deleteRecord() override;
    // The entry panel's "确定": true when the row was written.
    bool saveEntry();
    EntryMode entryMode() const { return m_mode; }
    // The outer "退出".
    void exitWithWriteBack();

private:
    static Descriptor describe(Lookups::Table table);

    Lookups::Table m_table;
    QString m_caller;
    EntryMode m_mode = EntryMode::None;
    QWidget *m_panel = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_default = nullptr;
};
