// The entry tab (cxTab1) of the document window: the document being entered,
// its party box, date, lines, amounts, barcode panel and save. The frame,
// the party panels and the hooks stay in documentwindow.h.
#pragma once

#include "documentdescriptor.h"
#include "ledger/documents.h"

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QString>

class DataGrid;
class DateEdit;
class DocumentWindow;
class FilteredLineEdit;
class MoneyEdit;
class QAbstractButton;
class QAction;
class QBoxLayout;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace Frames {

// The window's public entry methods forward here; what a member may change
// (the party check, the save, the barcode line ...) the tab asks of the
// window's hooks.
class EntryTab : public QObject
{
    Q_OBJECT
public:
    EntryTab(DocumentWindow &window, const DocumentDescriptor &descriptor);

    // Makes the tab's page; its buttons and grids go to the window's lists.
    QWidget *build();

    QWidget *page() const { return m_page; }
    FilteredLineEdit *partyBox() const { return m_partyBox; }
    QToolButton *partyButton() const { return m_partyButton; }
    QFrame *barcodePanel() const { return m_barcodePanel; }
    MoneyEdit *paidEdit() const { return m_paid; }
    MoneyEdit *dueEdit() const { return m_due; }
    DateEdit *dateEdit() const { return m_date; }
    // A member's own command, placed after the amounts.
    void addButton(QAbstractButton *button);

    // The opening routine's parts, in the order the window runs them.
    void reset();
    void open();

    QString number() const { return m_number; }
    QString date() const;
    QString partyCode() const { return m_partyCode; }
    // Where the party panel writes the code of the party chosen.
    QString *partyCodeTarget() { return &m_partyCode; }
    void setPartyCode(const QString &code) { m_partyCode = code; }
    void setParty(const QString &code, const QString &name);
    // True when neither the party box nor the department names a party.
    bool partyEmpty() const;
    void fillDepartments(const QString &code);

    void openGridViewData(const QString &number);
    void reloadEntry();
    // A picker (or another form that adds lines) closed: the entry follows
    // the fresh number it may have moved to, and shows its lines.
    void followForm(const QString &formKey);
    bool hasLines() const;
    void setButtons();
    void updateBottomJe();
    // Shows or hides the amounts for the price right.
    void applyPriceRight(bool shown);
    // Throws away the operator's unsaved lines of the entry.
    void discard();
    QMap<QString, QString> printVariables() const;

    void btnAddOldClick();
    void btnAddNewClick();
    void btnModiClick();
    void btnDelClick();
    void btnImportClick();
    void btnOKClick();
    void dateCgChange();
    void dateCgCloseUp();
    void dateCgExit();
    void tSptmEnter();
    void setBarcodePanelShown(bool shown);
    // Where the next line comes from: the barcode box while the barcode
    // panel shows, else the entry grid.
    void focusEntry();
    // The barcode panel's place for the window's height, before any drag.
    QPoint barcodePanelPlace() const;
    // Places the barcode panel: where the user dragged it, else at its place.
    void placeBarcodePanel();
    // The window's size changed: the panel goes back to its place.
    void forgetBarcodeDrag() { m_barcodeMoved = false; }

protected:
    // Places the panel as the tab's size changes; drags it by its images;
    // Enter on a line of the entry grid.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The commands of the row end with the focus in the entry (focusEntry).
    void endLineCommandsAtEntry(QBoxLayout *commands);
    // Enter on an entry line runs 修改; false for other keys.
    bool linesKeyPressed(const QKeyEvent *event);
    void start();
    void setDateNow();

    DocumentWindow &m_w;
    const DocumentDescriptor &m_d;
    QString m_number;
    QString m_partyCode;
    int m_futureDateState = 0;

    QWidget *m_page = nullptr;
    QLabel *m_numberLabel = nullptr;
    FilteredLineEdit *m_partyBox = nullptr;
    QToolButton *m_partyButton = nullptr;
    DateEdit *m_date = nullptr;
    DataGrid *m_grid = nullptr;
    FilteredLineEdit *m_note = nullptr;
    QLabel *m_dueLabel = nullptr;
    MoneyEdit *m_due = nullptr;
    QLabel *m_paidLabel = nullptr;
    MoneyEdit *m_paid = nullptr;
    QComboBox *m_settlement = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QComboBox *m_department = nullptr;
    QFrame *m_barcodePanel = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLabel *m_barcodeImage = nullptr;
    QLabel *m_moveImage = nullptr;
    // The user dragged the panel: it stays there (within the entry tab)
    // until the window's size changes.
    bool m_barcodeMoved = false;
    bool m_barcodeDragging = false;
    QPoint m_dragStartGlobal;
    QPoint m_dragStartPos;
    QAction *m_barcodeToggle = nullptr;
};

} // namespace Frames
