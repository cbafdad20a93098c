#pragma once

#include "recordlist.h"
#include "services/lookups.h"
#include "writeback.h"

#include <memory>

// The pickers of four code tables (colours TF_Color, units TF_Dwgl, shelves
// TF_HJxx, departments TF_Dept), one RecordList each, with their one-field
// add dialogs (TF_Color_Add, TF_Dwgl_Add, TF_Hjxx_Add, TF_Dept_Sele, which
// also renames a department). "确定" or a double click hands the focused
// name to the opener (writeback.h) and closes; "退出" closes.
//
// The opener's caller word is an opener parameter:
//
//     FormRegistry::instance().open(u"TF_Color"_s, [](FormDialog &f) {
//         static_cast<LookupPicker &>(f).setCallerWord(u"spxxgl_add"_s);
//     });
class LookupPicker : public RecordList
{
    Q_OBJECT
public:
    // What differs between the four pickers: one row each.
    struct Kind
    {
        Lookups::Table table;
        WriteBack::Picker picker;
        QString formName;
        QString caption;
        QString codeCaption;
        QString nameCaption;
        QString editorName;
        QString editorCaption;
        QString editorLabel;
        bool canModify = false;         // departments
        bool addClearsBox = true;       // colours and units; the others keep the last text
        bool addWritesBack = false;     // colours
        bool deleteWritesBack = true;   // not departments
    };
    static const QList<Kind> &kinds();
    static const Kind &kind(const QString &formName);

    explicit LookupPicker(const Kind &kind, QWidget *parent = nullptr);

    // The opener's word (handed on to the add dialog); "" writes nothing.
    void setCallerWord(const QString &word) { *m_caller = word; }
    QString callerWord() const { return *m_caller; }

    // "确定": the write-back, then close.
    void chooseCurrent();

private:
    LookupPicker(const Kind &kind, std::shared_ptr<QString> caller, QWidget *parent);
    static Descriptor describe(const Kind &kind, const std::shared_ptr<QString> &caller,
                               const std::shared_ptr<QString> &lastText);

    Kind m_kind;
    std::shared_ptr<QString> m_caller;
};
