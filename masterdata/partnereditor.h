#pragma once

#include "recordeditor.h"
#include "services/partners.h"

class LookupPanel;
class QLabel;
class QToolButton;

// The supplier and customer add and modify editors: a RecordEditor with
// the region panel under the region box, the type button beside the type
// combo and the note under the fields. The partner to modify comes from the
// opener (setParty, or RecordEditor::setRecord with a row of the partner)
// and is read afresh at opening; no shared query and no HandOver field is
// read or written.
//
// Region panel: typing in "所属地区" filters it over the region's code, name
// and short code (a row matches the text as typed or escaped as the books
// store it), whether it shows or not; the button beside the box shows it.
// Its "确定(F5)" or a double click copies the region's name into the box,
// "退出(Esc)" hides it, "添加(F8)" opens the region editor and reads the
// regions again. The keys F5 and Esc act on the editor as a whole, also
// while the panel shows.
//
// Type button: opens the kind's type list with the editor's caller word
// ("ghsgl_add", "ghsgl_modi", "khgl_add", "khgl_modi"), through which the
// list writes the chosen type back into this editor's combo.
class PartnerEditor : public RecordEditor
{
    Q_OBJECT
public:
    PartnerEditor(Partners::Kind kind, Mode mode, Descriptor descriptor, QWidget *parent = nullptr);

    Partners::Kind kind() const { return m_kind; }
    // The partner of that id (modify mode); none when it is gone.
    void setParty(qint64 id);
    QString callerWord() const;

    LookupPanel *zonePanel() const { return m_zonePanel; }
    QToolButton *zoneButton() const { return m_zoneButton; }
    QToolButton *typeButton() const { return m_typeButton; }
    QLabel *noteLabel() const { return m_note; }

    // btnZone: the panel with every region.
    void showZones();
    // The panel's "添加(F8)".
    void addZone();
    // btnType.
    void editTypes();

    void formActivate() override;

protected:
    void loadFields() override;

private:
    void readZones();
    QToolButton *attachButton(const QString &fieldName, const QString &buttonName);

    Partners::Kind m_kind;
    LookupPanel *m_zonePanel = nullptr;
    QToolButton *m_zoneButton = nullptr;
    QToolButton *m_typeButton = nullptr;
    QLabel *m_note = nullptr;
};
