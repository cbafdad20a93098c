#pragma once

#include "partnereditor.h"
#include "recordlist.h"
#include "services/partners.h"

// The supplier window and its add and modify editors. The editors take the
// supplier from their opener (PartnerEditor::setParty with its id, or
// RecordEditor::setRecord with a row carrying ghs_sn) and write through
// Partners; no HandOver field is read or written.
class TF_Ghsgl_Add : public PartnerEditor
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Add(QWidget *parent = nullptr);
    static Descriptor describe(Mode mode);
};

class TF_Ghsgl_Modi : public PartnerEditor
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Modi(QWidget *parent = nullptr);
};

class TF_Ghsgl : public RecordList
{
    Q_OBJECT
public:
    explicit TF_Ghsgl(QWidget *parent = nullptr);
    static Descriptor describe();
};

class QLabel;
class QLineEdit;

// "修改简码", shared by the supplier and customer windows: shows the
// partner's name and short code; the result is the typed short code, or
// none when the dialog was left without saving. The opener stores it.
class TF_Ghsgl_Jm : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Jm(QWidget *parent = nullptr);
    void setPartner(const QString &name, const QString &shortCode);
    std::optional<QString> result() const { return m_result; }
    QLineEdit *shortCodeEdit() const { return m_edit; }
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void save();

private:
    QLabel *m_name;
    QLineEdit *m_edit;
    std::optional<QString> m_result;
};

// Runs "修改简码(&W)" of a partner window on its current row.
void editPartnerShortCode(RecordList &list, Partners::Kind kind);

class QComboBox;

// "供货商查找" / "客户查找": six criteria over the partner's name, contact,
// telephone, address, type and region. result() holds the criteria (empty
// texts dropped; none at all when every box was empty) after "确定(F5)".
class PartnerSearch : public FormDialog
{
    Q_OBJECT
public:
    PartnerSearch(Partners::Kind kind, QWidget *parent = nullptr);
    std::optional<QList<Grid::Criterion>> result() const { return m_result; }
    QLineEdit *edit(const QString &objectName) const;
    QComboBox *typeCombo() const { return m_type; }
    QComboBox *zoneCombo() const { return m_zone; }
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void save();

private:
    Partners::Kind m_kind;
    QList<QLineEdit *> m_edits;
    QComboBox *m_type;
    QComboBox *m_zone;
    std::optional<QList<Grid::Criterion>> m_result;
};

// Runs "查找" of a partner window: the AND filter of the search dialog, or
// every row when all its criteria are empty.
void searchPartners(RecordList &list, Partners::Kind kind);

// The commands both partner windows share: the toolbar, the popup with its
// forbid tick, and the delete with its guard and question, for the kind.
// The editors are the registry's kept forms, so that the type lists write
// back into the editor the window shows.
void describePartnerCommands(RecordList::Descriptor &d, Partners::Kind kind);

// "打印": the shown partners in the kind's list template ("ghsxx", "khxx")
// over the dataset "frxDBDataset1".
void printPartners(RecordList &list, Partners::Kind kind);
