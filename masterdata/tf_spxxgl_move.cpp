/*
 * This dialog lets the operator pick a destination class in a freshly loaded tree and a position
 * relative to it. It then asks GoodsClass::moveClass to move the class named by the opener through
 * setMovedClass. A non-empty string returned by moveClass is a refusal: it is shown to the
 * operator and the dialog stays open. On success the dialog sets moved(), announces the move and
 * closes.
 */
#include "tf_spxxgl_move.h"

#include "classtree.h"
#include "dialogs.h"
#include "errors.h"
#include "goodsclasstree.h"
#include "services/goodsclass.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TF_Spxxgl_Move::TF_Spxxgl_Move(QWidget *parent)
    : FormDialog(parent),
      m_tree(new ClassTree(GoodsClassTree::fields(), ClassTreeOption::Plain, this)),
      m_position(new QComboBox(this)), m_movedName(new QLabel(this)),
      m_destinationName(new QLabel(this)), m_ok(new QPushButton(u"确定移动"_s, this))
{
    setObjectName(u"TF_Spxxgl_Move"_s);
    setWindowTitle(u"商品类别移动"_s);
    m_position->setObjectName(u"comLb"_s);
    // confirm() casts the index straight to GoodsClass::MovePosition, so these three items must
    // stay in the enum's order.
    m_position->addItems({u"下级类别"_s, u"同级下一行"_s, u"同级上一行"_s});

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(u"将商品类别："_s, this), 0, 0);
    top->addWidget(m_movedName, 0, 1);
    top->addWidget(new QLabel(u"移动到下面选中类别的："_s, this), 1, 0);
    top->addWidget(m_position, 1, 1);
    auto *chosen = new QHBoxLayout;
    chosen->addWidget(new QLabel(u"所选类别："_s, this));
    chosen->addWidget(m_destinationName, 1);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(u"取消"_s, this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tree, 1);
    layout->addLayout(chosen);
    layout->addLayout(buttons);
    resize(360, 460);

    // Later clicks update only the label; confirm() reads the key from the tree at that moment, so
    // the label and the destination always agree.
    connect(m_tree, &ClassTree::currentClassChanged, this,
            [this] { m_destinationName->setText(m_tree->currentName()); });
    connect(m_ok, &QPushButton::clicked, this, &TF_Spxxgl_Move::confirm);
    connect(cancel, &QPushButton::clicked, this, &TF_Spxxgl_Move::reject);
}

void TF_Spxxgl_Move::setMovedClass(int key, const QString &name)
{
    // m_movedKey stays -1 until the opener calls this, and it is passed to moveClass unchanged.
    m_movedKey = key;
    m_movedName->setText(name);
}

void TF_Spxxgl_Move::formActivate()
{
    // Reset at every opening, so moved() reports only this opening.
    m_moved = false;
    // The destination at opening is the root, shown and taken alike; the
    // position chosen last stays.
    GoodsClassTree::load(*m_tree);
    m_tree->selectFirst();
    m_tree->expand(m_tree->model()->index(0, 0));
    m_destinationName->setText(m_tree->currentName());
}

void TF_Spxxgl_Move::confirm()
{
    // Indexes 0, 1 and 2 become the first three enum values; reordering the items would change the
    // kind of move.
    const auto position = static_cast<GoodsClass::MovePosition>(m_position->currentIndex());
    try {
        const QString refusal = GoodsClass::moveClass(m_movedKey, m_tree->currentKey(), position);
        // An empty string means the move went ahead; any other text is shown and the dialog stays
        // open.
        if (!refusal.isEmpty()) {
            Dialogs::messages().information(refusal);
            return;
        }
    } catch (...) {
        Errors::handle(std::current_exception());
        return;
    }
    // Set only after a move that was neither refused nor failed.
    m_moved = true;
    Dialogs::messages().information(GoodsClass::Texts::moveDone);
    accept();
}
