#pragma once

#include "basedialog.h"

#include <QString>
#include <optional>

class CodeCombo;
class DateEdit;
class QLabel;
class QLineEdit;

namespace Frames {

// What a member of the date change dialog family adds.
struct DateChangeMember
{
    QString formName;      // "TF_ModiDateJh"
    QString kind;          // "CJ"; the opener may hand another kind of the family
    QString partyCaption;  // "供货商名称："; "" = no party
    QString partyName = QStringLiteral("comGhs");
    bool noteField = false; // an optional note (up to 100 characters)
};

// "修改开单日期": changes the date (and party, note) of one pending document
// by header id. The number shown follows the date when the date is left and
// comes back when the date of opening is chosen again; a date after today
// is asked about ("信息提醒"), No putting today back. 保存 (F5) runs the
// store's date change, which takes the number for the date shown (a fresh
// one when that number is taken) and keeps the number on the same day.
class DateChangeDialog : public FormDialog
{
    Q_OBJECT
public:
    explicit DateChangeDialog(DateChangeMember member, QWidget *parent = nullptr);

    // The opener's parameters: the kind of the document and its header.
    void setDocument(const QString &kind, qint64 headerId);
    // The number the document was saved under; none after 退出/Esc, or when
    // the document was gone.
    const std::optional<QString> &savedNumber() const { return m_saved; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    void btnSaveClick();
    void btnExitClick();
    void dateCgChange();
    void dateCgExit();

private:
    void showNumberForDate();

    DateChangeMember m_m;
    QString m_kind;
    qint64 m_headerId = 0;
    QString m_numberAtOpening;
    QString m_dateAtOpening;
    std::optional<QString> m_saved;
    QLabel *m_number;
    CodeCombo *m_party = nullptr;
    QLineEdit *m_note = nullptr;
    DateEdit *m_date;
};

// "您选择的日期：…确认继续吗？": the question about a date after today.
QString futureDateQuestion(const QString &date);

} // namespace Frames
