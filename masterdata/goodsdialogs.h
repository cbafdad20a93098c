#pragma once

#include "basedialog.h"
#include "services/goodsparts.h"

#include <QList>
#include <QString>
#include <array>

class MoneyEdit;
class NumberEdit;
class QComboBox;
class QLabel;
class QLineEdit;

// What the unit, barcode and ingredient dialogs read of the goods editor
// that opens them. The goods add and modify editors implement it.
class GoodsEditorContext
{
public:
    virtual ~GoodsEditorContext() = default;
    // The goods' code; "-1" for a goods not saved yet.
    virtual QString goodsSN() const = 0;
    // The editor's base unit and barcode as they stand.
    virtual QString unit() const = 0;
    virtual QString barcode() const = 0;
    // The editor's 预设进价, 预设售价 and level prices.
    virtual double purchasePrice() const = 0;
    virtual double salePrice() const = 0;
    virtual std::array<double, 5> levelPrices() const = 0;
};

// The auxiliary unit dialog ("辅助单位设置"). Opener parameters: the editor,
// the mode, and in the modify modes the row's id. In "spxxgl_add" only, a
// change of the factor proposes the editor's prices times the factor.
class TF_Spxxgl_Dw : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Dw(QWidget *parent = nullptr);

    void setContext(const GoodsEditorContext *editor, GoodsParts::Mode mode, qint64 rowId = 0);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    // "保存(F5)": true when the row was written (the dialog then closes).
    bool saveValue();
    // The row written last.
    qint64 savedId() const { return m_savedId; }

private:
    void factorChanged();
    void unitChosen(int index);
    GoodsParts::EditorState editorState() const;

    const GoodsEditorContext *m_editor = nullptr;
    GoodsParts::Mode m_mode = GoodsParts::Mode::Add;
    qint64 m_rowId = 0;
    qint64 m_savedId = 0;
    QComboBox *m_unit = nullptr;
    NumberEdit *m_factor = nullptr;
    QLineEdit *m_barcode = nullptr;
    MoneyEdit *m_purchase = nullptr;
    MoneyEdit *m_sale = nullptr;
    QList<MoneyEdit *> m_levels;
    QList<QWidget *> m_levelRow;
    QList<QWidget *> m_costRow;  // 预设进价 with its caption
    QList<QWidget *> m_saleRow;  // 预设售价 and 零售价 with their captions
    MoneyEdit *m_retail = nullptr;
};

// The extra barcode dialog ("一品多码设置").
class TF_Spxxgl_Tm : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Tm(QWidget *parent = nullptr);

    void setContext(const GoodsEditorContext *editor, GoodsParts::Mode mode, qint64 rowId = 0);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    bool saveValue();
    qint64 savedId() const { return m_savedId; }

private:
    const GoodsEditorContext *m_editor = nullptr;
    GoodsParts::Mode m_mode = GoodsParts::Mode::Add;
    qint64 m_rowId = 0;
    qint64 m_savedId = 0;
    QLineEdit *m_barcode = nullptr;
};

// The ingredient dialog ("添加配料" / "修改配料"). Opener parameters: the kit
// goods ("-1" while it is not saved), the ingredient goods, and for a change
// of quantity the line's id (0: a new line).
class TF_Spxxgl_Sele : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Sele(QWidget *parent = nullptr);

    void setIngredient(const QString &kitSN, const QString &ingredientSN, qint64 lineId = 0);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    bool saveValue();

private:
    QString m_kitSN;
    QString m_ingredientSN;
    qint64 m_lineId = 0;
    QList<QLabel *> m_info;
    NumberEdit *m_qty = nullptr;
};
