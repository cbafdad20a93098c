#pragma once

#include "basedialog.h"

#include <QString>

class DateEdit;
class MoneyEdit;
class QLabel;
class QLineEdit;

// What a money document editor shows: one descriptor per kind.
struct MoneyDocEditorDescriptor
{
    QString kind;           // YS SK YF FK
    QString formName;       // TF_Yskdj_Sele
    QString addCaption;     // "增加应收款"
    QString modifyCaption;  // "修改应收款"
    QString amountLabel;    // "应收金额："
    QString groupCaption;   // "客户信息" / "供货商信息"
    QString partyLabel;     // "客户名称："
    QString balanceLabel;   // "应收金额：" / "应付金额："
};

// The small modal dialog that adds a money document for a party or modifies
// an entered one. It is given what it edits and hands back what it saved
// (no shared hand-over value); every write is one MoneyDocs command.
class MoneyDocEditor : public FormDialog
{
    Q_OBJECT
public:
    struct Result
    {
        bool saved = false;
        qint64 id = 0;
        QString number;
    };

    // Adding for party code `party`.
    static MoneyDocEditor *forAdding(const MoneyDocEditorDescriptor &d, const QString &party,
                                     QWidget *parent = nullptr);
    // Modifying the document with id `id`.
    static MoneyDocEditor *forModifying(const MoneyDocEditorDescriptor &d, qint64 id,
                                        QWidget *parent = nullptr);

    const Result &result() const { return m_result; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    // "确定(F5)": refusals are shown and keep the dialog open.
    void save();

private:
    MoneyDocEditor(const MoneyDocEditorDescriptor &d, QWidget *parent);
    void dateChanged();
    void showBalance();

    MoneyDocEditorDescriptor m_d;
    bool m_adding = true;
    QString m_party;
    qint64 m_id = 0;
    QString m_storedNumber; // the modified document's number as it opened
    Result m_result;

    QLabel *m_name = nullptr;
    QLabel *m_balance = nullptr;
    QLabel *m_number = nullptr;
    DateEdit *m_date = nullptr;
    MoneyEdit *m_amount = nullptr;
    QLineEdit *m_note = nullptr;
};
