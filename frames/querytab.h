// The query tab (cxTab3) of the document window: the reviewed documents of a
// range in the descriptor's views, with previews, prints, exports and cancel
// review. The frame, the party panels and the hooks stay in documentwindow.h.
#pragma once

#include "documentdescriptor.h"
#include "documentwindow.h"

#include <QList>
#include <QObject>
#include <QString>

class DataGrid;
class DateEdit;
class DatePresetButton;
class FilteredLineEdit;
class QComboBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace Frames {

// The window's public query methods forward here; the rows a member reads
// itself the tab asks of the window's hooks.
class QueryTab : public QObject
{
    Q_OBJECT
public:
    QueryTab(DocumentWindow &window, const DocumentDescriptor &descriptor);

    // Makes the tab's page; its buttons and grids go to the window's lists.
    QWidget *build();

    // The lower panels of the views that have one, sized with the window.
    QList<QWidget *> lowerPanels() const;

    // The opening routine's parts, in the order the window runs them.
    void resetRange();
    void resetView();
    void applyRights();
    void fillDepartments();
    // The tab was entered: its party box is cleared and a view shown.
    void entered();

    DocumentWindow::QueryFilter filter() const;
    int currentView() const { return m_view; }
    void setView(int index);
    void btnSearch1Click();
    void setDjDetailList();
    void setGoodsList();
    void btn_Chakan3Click();
    void btn_Prin3Click();
    void btn_Export3Click();
    void btn_UnChkClick();
    void btnWholeReturnClick();

private:
    QString partyText() const;
    DataGrid *viewGrid(int view) const;
    DataGrid *lowerGrid(int view) const;

    DocumentWindow &m_w;
    const DocumentDescriptor &m_d;
    int m_view = 0;

    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    DatePresetButton *m_presets = nullptr;
    FilteredLineEdit *m_party = nullptr;
    QComboBox *m_department = nullptr;
    QStackedWidget *m_views = nullptr;
    QList<QRadioButton *> m_viewRadios;
    QList<QWidget *> m_lowerPanels;
    QList<QLabel *> m_lowerLabels;
    QLabel *m_keyLabel = nullptr;
};

} // namespace Frames
