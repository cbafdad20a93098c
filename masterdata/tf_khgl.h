#pragma once

#include "partnereditor.h"
#include "recordlist.h"
#include "services/partners.h"

// The customer window and its add and modify editors. The editors take the
// customer from their opener (PartnerEditor::setParty with its id, or
// RecordEditor::setRecord with a row carrying kh_sn) and write through Partners; no HandOver field is read or written.
// The add editor takes the origin of its opener ("xs" from the sales
// window) and reports whether it saved.
class TF_Khgl_Add : public PartnerEditor
{
    Q_OBJECT
    // The opener's word as a property, so that an opener that knows the
    // editor only by its key can set it.
    Q_PROPERTY(QString origin READ origin WRITE setOrigin)
public:
    explicit TF_Khgl_Add(QWidget *parent = nullptr);
    static Descriptor describe(Mode mode);

    void setOrigin(const QString &origin) { m_origin = origin; }
    QString origin() const { return m_origin; }
    // Whether the last opening ended with a saved customer.
    bool saved() const { return m_saved; }
    void formActivate() override;

private:
    QString m_origin;
    bool m_saved = false;
};

class TF_Khgl_Modi : public PartnerEditor
{
    Q_OBJECT
public:
    explicit TF_Khgl_Modi(QWidget *parent = nullptr);
};

class TF_Khgl : public RecordList
{
    Q_OBJECT
public:
    explicit TF_Khgl(QWidget *parent = nullptr);
    static Descriptor describe();
};
