// The pending tab (cxTab2) of the document window: the saved, unreviewed
// documents with their lines and commands. The frame, the party panels and
// the hooks stay in documentwindow.h.
#pragma once

#include "documentdescriptor.h"

#include <QObject>
#include <QString>

class DataGrid;
class DocumentWindow;
class FilteredLineEdit;
class QLabel;
class QWidget;

namespace Frames {

// The window's public pending methods forward here; the lists a member
// fills itself the tab asks of the window's hooks.
class PendingTab : public QObject
{
    Q_OBJECT
public:
    PendingTab(DocumentWindow &window, const DocumentDescriptor &descriptor);

    // Makes the tab's page; its buttons and grids go to the window's lists.
    QWidget *build();

    FilteredLineEdit *partyBox() const { return m_party; }
    // The lower panel of the document's lines, sized with the window.
    QWidget *lowerPanel() const { return m_lower; }

    // The opening routine's rights on the tab's commands.
    void applyRights();
    // The tab was entered: its boxes are cleared and the list read again.
    void entered();

    void btnSearch2Click();
    void reload(qint64 keepHeaderId);
    void setShspList();
    void updateCheckShdjYfje();
    qint64 headerId() const;
    QString partner() const;
    // The document's date ("yyyy-MM-dd"; the entry's when none is under
    // the cursor).
    QString date() const;
    QString number() const;

    void btnAddClick();
    void btnTab2ModiClick();
    void btnDeleClick();
    void btn_DateClick();
    void reviewOneClick();
    void btn_ChaKanClick();
    void btn_CheckClick();
    void btn_DeleClick();
    void btn_PrinClick();
    void btn_ExportClick();

private:
    QString partyText() const;

    DocumentWindow &m_w;
    const DocumentDescriptor &m_d;

    FilteredLineEdit *m_key = nullptr;
    FilteredLineEdit *m_party = nullptr;
    DataGrid *m_grid = nullptr;
    DataGrid *m_lines = nullptr;
    QLabel *m_partyLabel = nullptr;
    QWidget *m_lower = nullptr;
};

} // namespace Frames
