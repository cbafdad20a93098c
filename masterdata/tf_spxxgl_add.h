#pragma once

#include "basedialog.h"
#include "goodsdialogs.h"
#include "goodseditoropening.h"
#include "services/goodsrecords.h"

#include <QList>
#include <QString>

class ClassCommands;
class ClassDropDown;
class DataGrid;
class LookupPanel;
class MoneyEdit;
class NumberEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// The goods editors, one class in three modes, each kept under its own key:
//
//   Add      TF_Spxxgl_Add      "增加商品": the goods window ("增加", "粘贴(&P)")
//                               and the purchase receipt window and its picker
//   QuickAdd TF_Cgjh_Goods_Add  "增加商品": the gift goods picker; one group,
//                               no level prices, barcode, units page or picture
//   Modify   TF_Spxxgl_Modi     "修改商品": the goods window's "修改"
//
// Opener parameters (setOpening): the origin — "spxxgl" the goods window,
// "cgjh" the purchase windows, or the gift picker's word — and the `id` of
// the goods to copy (Add from "spxxgl") or to change (Modify).
//
// Until a new goods is saved its ingredient lines, units and extra barcodes
// are pending rows of the operator under the code "-1" (GoodsRecords); the
// modify editor works on the goods' own rows at once. Every write goes
// through GoodsRecords and GoodsParts; the unit, barcode and ingredient
// dialogs read the editor through GoodsEditorContext.
//
// Hand-over values kept, because windows outside master data read them
// after the editor closed: passValue := the new goods' code, when the Add
// editor opened from "cgjh" saves and whenever the QuickAdd form saves;
// the QuickAdd form also empties selGoodsSN when it opens and closes.
class TF_Spxxgl_Add : public FormDialog, public GoodsEditorContext, public GoodsEditorOpening
{
    Q_OBJECT
public:
    enum class Mode { Add, QuickAdd, Modify };

    explicit TF_Spxxgl_Add(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setOpening(const QString &origin, qint64 goodsId) override;

    // GoodsEditorContext
    QString goodsSN() const override;
    QString unit() const override;
    QString barcode() const override;
    double purchasePrice() const override;
    double salePrice() const override;
    std::array<double, 5> levelPrices() const override;

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void formClose() override;

    // "保存(F5)": true when the goods was stored.
    bool saveValue();

    ClassDropDown *classField() const { return m_class; }
    LookupPanel *goodsPanel() const { return m_goodsPanel; }
    ClassCommands *classCommands() const { return m_classCommands; }
    // The id of the goods changed (Modify) or stored last (Add, QuickAdd).
    qint64 goodsId() const { return m_goodsId; }

    // Reads the ingredient lines, units and extra barcodes shown again.
    void reloadParts();

    // Commands of the ingredient box, the units page and the picture row.
    void chooseIngredient();   // btnGoodsSele, "添加"
    void copyIngredients();    // "从现有成品复制"
    void ingredientChosen(const QString &code);
    void modifyIngredient();
    void deleteIngredient();
    void importIngredients();
    void addUnit();
    void modifyUnit();
    void deleteUnit();
    void addBarcode();
    void modifyBarcode();
    void deleteBarcode();
    void pictureButton();      // "操作" itself (quick-add: "点击查看或上传照片")
    void takePhoto();          // "拍照(&X)"
    void browsePicture();      // "浏览(&Y)"
    void clearPicture();       // "清除(&Z)"

protected:
    // F5 in the class panel, a window of its own, saves as well.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool adding() const { return m_mode != Mode::Modify; }
    void build();
    QWidget *buildBasicPage();
    QWidget *buildUnitsPage();
    void fillCombos();
    void selectSecondClass();
    void setValue();
    void applyVisibility();
    // The operator's rights to see cost prices and sale prices.
    bool showsCosts() const;
    bool showsSalePrices() const;
    void copyGoods(qint64 id);
    void loadGoods(qint64 id);
    void classChosen();
    void nameEdited();
    void unitActivated(int index);
    void colourActivated(int index);
    void shelfActivated(int index);
    void openPicker(const QString &form);
    void stockOrAverageChanged();
    void costTotalChanged();
    void kitToggled(bool on);
    GoodsRecords::GoodsEntry entry() const;
    void showPicture(const QString &file);
    void storePictures(const QString &sn);
    QString pickerWord() const;
    QString stagedOrOwn() const;

    Mode m_mode;
    QString m_origin;
    qint64 m_openingId = 0;
    qint64 m_goodsId = 0;
    QString m_oldSN;              // Modify: the code at opening
    QString m_chosenClassSN;
    QString m_chosenClassKey;
    bool m_copyMode = false;      // the goods panel serves "从现有成品复制"
    QString m_pendingPicture;     // "jxc.jpg" after a photo of a goods not saved yet

    QTabWidget *m_pages = nullptr;
    ClassDropDown *m_class = nullptr;
    ClassCommands *m_classCommands = nullptr;
    QLineEdit *m_sn = nullptr;
    QLineEdit *m_model = nullptr;
    MoneyEdit *m_sale = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_alert = nullptr;
    QCheckBox *m_gift = nullptr;
    QComboBox *m_unit = nullptr;
    QList<MoneyEdit *> m_levels;
    QList<QWidget *> m_levelWidgets;
    QList<QWidget *> m_costWidgets;  // 预设进价, 商品均价, 成本总额 with their captions
    QList<QWidget *> m_saleWidgets;  // 预设售价 with its caption
    MoneyEdit *m_purchase = nullptr;
    QLineEdit *m_barcode = nullptr;
    NumberEdit *m_minStock = nullptr;
    NumberEdit *m_stock = nullptr;
    QList<QWidget *> m_stockWidgets;
    MoneyEdit *m_average = nullptr;
    MoneyEdit *m_costTotal = nullptr;
    QLineEdit *m_note = nullptr;
    QComboBox *m_colour = nullptr;
    QList<QWidget *> m_colourWidgets;
    QLineEdit *m_origin2 = nullptr;
    QList<QWidget *> m_originWidgets;
    QComboBox *m_shelf = nullptr;
    QList<QWidget *> m_shelfWidgets;
    QLineEdit *m_tpic = nullptr;
    QToolButton *m_upload = nullptr;
    QLabel *m_picture = nullptr;
    QCheckBox *m_kit = nullptr;
    QGroupBox *m_kitBox = nullptr;
    QLineEdit *m_tspbh = nullptr;
    DataGrid *m_lines = nullptr;
    LookupPanel *m_goodsPanel = nullptr;
    DataGrid *m_units = nullptr;
    DataGrid *m_extras = nullptr;
};
