#pragma once

#include "basedialog.h"

class ClassTree;
class QComboBox;
class QLabel;
class QPushButton;

// "商品类别移动": moves a goods class with its subtree and goods below, after
// or before the class chosen in its tree (GoodsClass::moveClass). The opener
// names the class to move; moved() tells whether it went.
class TF_Spxxgl_Move : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Move(QWidget *parent = nullptr);

    // Opener parameter: the class to move.
    void setMovedClass(int key, const QString &name);
    bool moved() const { return m_moved; }

    ClassTree *tree() const { return m_tree; }
    QComboBox *positionBox() const { return m_position; }
    QPushButton *moveButton() const { return m_ok; }

    void formActivate() override;
    // "确定移动".
    void confirm();

private:
    ClassTree *m_tree;
    QComboBox *m_position;
    QLabel *m_movedName;
    QLabel *m_destinationName;
    QPushButton *m_ok;
    int m_movedKey = -1;
    bool m_moved = false;
};
