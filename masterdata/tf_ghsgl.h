#pragma once

#include "recordeditor.h"
#include "recordlist.h"
#include "services/partners.h"

// The supplier window and its add and modify editors. The editors take the
// supplier from their opener (RecordEditor::setRecord, a row carrying
// ghs_sn) and write through Partners; no HandOver field is read or written.
class TF_Ghsgl_Add : public RecordEditor
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Add(QWidget *parent = nullptr);
    static Descriptor describe(Mode mode);
};

class TF_Ghsgl_Modi : public RecordEditor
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
