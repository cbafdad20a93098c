#pragma once

#include "basedialog.h"

#include <QString>

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;

// "便签记录": the operator's free note, one rich text shared by every
// operator and account set, kept in note.rtf in the program folder. It is
// loaded at each opening and saved at each closing (atomically), and offers
// a time stamp, bold/italic/underline toggles, font, size and colour for the
// selection and a word search (F5).
//
// A note.rtf that cannot be read is never overwritten: its reason shows and
// the note opens empty; closing writes nothing unless something was typed,
// and then the unreadable file is first renamed to
// "note.rtf.<yy_MM_dd_HH_mm_ss>.bak" (and renamed back if the new note
// cannot be written).
class TF_Bqjl : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Bqjl(QWidget *parent = nullptr);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void formClose() override;

    // note.rtf under the program folder.
    static QString notePath();
    // The family every note starts in and the stamp is written in.
    static QString defaultFamily();

    void btnClockClick();
    void btnJcClick();
    void btnXtClick();
    void btnXhxClick();
    void fontNameChange();
    void fontSizeChange();
    void fontColorChange();
    void btnSearchClick();

    QTextEdit *bqNote = nullptr;
    QLineEdit *tword = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnClock = nullptr;
    QFontComboBox *fontName = nullptr;
    QSpinBox *fontSize = nullptr;
    QPushButton *btnJc = nullptr;
    QPushButton *btnXt = nullptr;
    QPushButton *btnXhx = nullptr;
    QComboBox *fontColor = nullptr;

private:
    enum class Loaded { Missing, Read, Failed };

    void loadNote();
    void saveNote();
    // True when every selected character (with no selection, the caret's
    // format) passes `test`.
    template<class Test>
    bool selectionHas(Test test) const;
    void applyToSelection(const QTextCharFormat &format);
    void showCaretFormat();

    Loaded m_loaded = Loaded::Missing;
};
