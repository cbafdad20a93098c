#pragma once

#include "recordeditor.h"
#include "recordlist.h"

// The customer type list "客户类型": the six fixed types, renamed through
// TF_Khgl_Type_Sele ("修改"). "确定" or a double click writes the focused
// type back into the customer editor named by the caller word ("khgl_add",
// "khgl_modi"; the built-in customer's modify editor keeps its type) and
// closes; "退出" closes without writing back. The caller word is an opener
// parameter; no HandOver field is read or written.
class TF_Khgl_Type : public RecordList
{
    Q_OBJECT
public:
    explicit TF_Khgl_Type(QWidget *parent = nullptr);
    static Descriptor describe();

    // The opener's word, cleared by the opener afterwards.
    void setCallerWord(const QString &word) { m_caller = word; }
    QString callerWord() const { return m_caller; }

    // "确定": writes back (when the caller word names an editor) and closes.
    void confirm();

private:
    QString m_caller;
};

// "客户类型修改": renames one type (opened by the type list on its focused
// row). The new name is stored escaped and carried to the customers of that
// type; an empty name is refused with "级别名称必须填写！".
class TF_Khgl_Type_Sele : public RecordEditor
{
    Q_OBJECT
public:
    explicit TF_Khgl_Type_Sele(QWidget *parent = nullptr);
    static Descriptor describe();
};
