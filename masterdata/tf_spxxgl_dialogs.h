#pragma once

#include "basedialog.h"
#include "services/goodsrecords.h"

#include <QList>
#include <QString>
#include <optional>

class ClassTree;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The small dialogs of the goods window. Each takes what it works on as
// opener parameters and hands its outcome back typed.

// "修改商品类别": the class the selected goods go to.
class TF_Spxxgl_Class : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Class(QWidget *parent = nullptr);
    void setSelectedCount(int count);
    // The chosen class code after "确定(F5)"; nothing after "退出(Esc)".
    std::optional<QString> chosenCode() const { return m_result; }
    ClassTree *tree() const { return m_tree; }
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void confirm();

private:
    ClassTree *m_tree;
    QLabel *m_count;
    QLabel *m_chosen;
    QString m_code;
    std::optional<QString> m_result;
};

// "批量删除商品": deletes the goods handed in, listing the refused ones.
class TF_Spxxgl_Dele : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Dele(QWidget *parent = nullptr);
    void setItems(const QList<GoodsRecords::BatchItem> &items);
    int deleted() const { return m_deleted; }
    QPlainTextEdit *resultBox() const { return m_result; }
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void confirm();

private:
    QList<GoodsRecords::BatchItem> m_items;
    QLabel *m_count;
    QPlainTextEdit *m_result;
    int m_deleted = 0;
};

// "简码修改": the short code of one goods.
class TF_Spxxgl_JmModi : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_JmModi(QWidget *parent = nullptr);
    void setGoods(qint64 id, const QString &name, const QString &shortCode);
    bool saved() const { return m_saved; }
    QLineEdit *shortCodeEdit() const { return m_edit; }
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void save();

private:
    qint64 m_id = 0;
    QLabel *m_name;
    QLineEdit *m_edit;
    bool m_saved = false;
};

// "批量定义批发价": one price column from another times a ratio.
class TF_Spxxgl_Pfj : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pfj(QWidget *parent = nullptr);
    // The focused goods' class: its name is shown, its code limits "当前类别".
    void setCurrentClass(const QString &code, const QString &name);
    bool saved() const { return m_saved; }
    QComboBox *targetBox() const { return m_target; }
    QComboBox *baseBox() const { return m_base; }
    QDoubleSpinBox *ratioBox() const { return m_ratio; }
    QComboBox *rangeBox() const { return m_range; }
    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void save();

private:
    QString m_code;
    QLabel *m_className;
    QComboBox *m_target;
    QComboBox *m_base;
    QDoubleSpinBox *m_ratio;
    QComboBox *m_range;
    bool m_saved = false;
};
