#pragma once

#include "basedialog.h"
#include "designer_model.h"

#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace Report {

// Opens the designer modally on report/<name>.pvr (".fr3" or not): a missing
// file opens a blank template bound to that path; a file that does not read
// is reported by name and left alone. False when the designer did not open.
bool designTemplate(const QString &name, QWidget *parent = nullptr);

namespace Design {
class Canvas;
}

} // namespace Report

// The report designer: the page at true scale (zoomed) with its bands and
// objects on the left, the datasets, fields and variables to insert, and
// the properties of what is selected (the page when nothing is). Objects are
// moved and resized with the mouse or the arrow keys (Shift resizes) on a
// 1 mm grid; Del deletes, Ctrl+C/Ctrl+V copy, Ctrl+D duplicates, Ctrl+Z
// undoes, Ctrl+S saves. Closing with unsaved changes asks whether to save.
class TF_Design : public FormDialog
{
    Q_OBJECT
public:
    TF_Design(const Report::Design::Opened &opened, QWidget *parent = nullptr);
    ~TF_Design() override;

    Report::Design::Model &model() { return m_model; }
    const QString &templateName() const { return m_name; }

    // -1 for none; an object index of -1 with a band means the band.
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    void select(int band, int object);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // The toolbar's commands.
    void insertObject(Report::ObjectType type, const QString &text = QString());
    void addBand(Report::BandType type);
    void deleteSelected();
    void copySelected();
    void paste();
    void duplicateSelected();
    void undo();
    void moveSelectedBand(int direction);
    // Saves; a failed write shows its reason and keeps the changes. True when saved.
    bool saveTemplateFile();
    void saveTemplateAs();
    void previewTemplate();

    bool formKeyDown(QKeyEvent *event) override;
    bool canClose() override;

    QToolBar *toolBar = nullptr;
    QTreeWidget *treeData = nullptr;
    QStackedWidget *stackProps = nullptr;

    // The property panel's editors, filled from the selection.
    QLabel *lObjectType = nullptr;
    QPlainTextEdit *memText = nullptr;
    QComboBox *comFormat = nullptr;
    QFontComboBox *comFont = nullptr;
    QDoubleSpinBox *edFontSize = nullptr;
    QCheckBox *chkBold = nullptr;
    QComboBox *comHAlign = nullptr;
    QComboBox *comVAlign = nullptr;
    QCheckBox *chkWrap = nullptr;
    QCheckBox *chkFrame = nullptr;
    QDoubleSpinBox *edLineWidth = nullptr;
    QComboBox *comSymbology = nullptr;
    QCheckBox *chkBarcodeText = nullptr;
    QDoubleSpinBox *edLeft = nullptr;
    QDoubleSpinBox *edTop = nullptr;
    QDoubleSpinBox *edWidth = nullptr;
    QDoubleSpinBox *edHeight = nullptr;

    QComboBox *comBandType = nullptr;
    QDoubleSpinBox *edBandHeight = nullptr;
    QComboBox *comDataset = nullptr;
    QSpinBox *edColumns = nullptr;
    QDoubleSpinBox *edColumnGap = nullptr;
    QComboBox *comGroupField = nullptr;

    QComboBox *comPaper = nullptr;
    QDoubleSpinBox *edPageWidth = nullptr;
    QDoubleSpinBox *edPageHeight = nullptr;
    QCheckBox *chkLandscape = nullptr;
    QDoubleSpinBox *edMarginLeft = nullptr;
    QDoubleSpinBox *edMarginTop = nullptr;
    QDoubleSpinBox *edMarginRight = nullptr;
    QDoubleSpinBox *edMarginBottom = nullptr;

private:
    friend class Report::Design::Canvas;
    void buildToolBar();
    QWidget *buildObjectPage();
    QWidget *buildBandPage();
    QWidget *buildPagePage();
    void fillDataTree();
    void insertFromTree(QTreeWidgetItem *item);
    // After any command: redraw, refill the panel, update the caption.
    void changed();
    void fillProperties();
    void applyObject();
    void applyBand();
    void applyPage();
    void updateCaption();
    void showError(const QString &text);

    QString m_name;
    Report::Design::Model m_model;
    Report::Design::Vocabulary m_vocabulary;
    int m_band = -1;
    int m_object = -1;
    double m_zoom = 1.0;
    bool m_filling = false;
    std::optional<Report::Object> m_clipboard;
    Report::Design::Canvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    QComboBox *m_zoomBox = nullptr;
};
