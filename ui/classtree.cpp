/*
 * Builds a one-column tree model from class rows, and wraps it in a tree view and a drop-down
 * class field. ClassTreeModel::setRows turns each row into a Node owned by m_nodes and links
 * children to parents by key. Indexes carry raw Node pointers, so any index taken before the next
 * setRows points at freed nodes. ClassTree owns the model and turns each change of the view's
 * current index into the model's current key (chooseIndex). It also keeps a bound SharedQuery's
 * current row in step with that key both ways, with m_syncing stopping the echo. ClassDropDown
 * holds a ClassTree in a popup frame and copies the tree's current class into its line and chosen
 * fields; renames travel out through renameRequested and come back through applyRename.
 */
#include "classtree.h"

#include "db/numbers.h"
#include "db/sharedquery.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Pale ground for the current class's row, set both as the view's highlight colour and by the
// delegate, so a selected current row and the rest of its line look alike.
const QColor currentClassGround(0xdd, 0xe8, 0xf6);

} // namespace

// ---- Model --------------------------------------------------------------------------

struct ClassTreeModel::Node
{
    // Read from the row's key fields; 0 when the field is missing or its value is not a number.
    int key = 0;
    int parentKey = 0;
    // Index of the row in m_rows: code, short code, cid and id are read from it on demand, and it
    // breaks ties between equal keys.
    int sourceRow = 0;
    QString name;
    // Null for a top node; set in setRows only when the parent key names another node.
    Node *parent = nullptr;
    std::vector<Node *> children;
    // The node's position among its parent's children, or in m_top; index() and parent() rely on
    // it matching that position.
    int rowInParent = 0;
};

ClassTreeModel::ClassTreeModel(ClassTreeFields fields, ClassTreeOptions options, QObject *parent)
    : QAbstractItemModel(parent)
    , m_fields(std::move(fields))
    , m_options(options)
{
}

ClassTreeModel::~ClassTreeModel() = default;

void ClassTreeModel::setRows(const Db::Rows &rows)
{
    // The reset brackets the whole rebuild because clearing m_nodes frees every Node that existing
    // indexes point at.
    beginResetModel();
    m_top.clear();
    m_nodes.clear();
    // The current key is dropped here; ClassTree::adoptRows chooses a class again once the rebuild
    // is done.
    m_currentKey = -1;
    m_rows = rows;
    // An empty field name means the owner has no such field, so it maps to -1 without asking the
    // rows.
    const auto columnOf = [&rows](const QString &field) {
        return field.isEmpty() ? -1 : rows.columnIndex(field);
    };
    m_colName = columnOf(m_fields.name);
    m_colKey = columnOf(m_fields.key);
    m_colPid = columnOf(m_fields.parentKey);
    m_colCode = columnOf(m_fields.code);
    m_colShortCode = columnOf(m_fields.shortCode);
    m_colCid = columnOf(m_fields.cid);
    m_colId = columnOf(m_fields.id);

    // Missing columns read as 0, so without a parent-key field every row has parent 0.
    const auto number = [&](int row, int column) {
        return column < 0 ? 0 : rows.cell(row, column).toInt();
    };
    for (int row = 0; row < rows.count(); ++row) {
        auto node = std::make_unique<Node>();
        node->key = number(row, m_colKey);
        node->parentKey = number(row, m_colPid);
        node->sourceRow = row;
        node->name = m_colName < 0 ? QString() : Db::valueText(rows.cell(row, m_colName));
        // With NoRoot a row with parent 0 gets no node, so its children find no parent and become
        // top nodes. E.g. root key 1 (parent 0), children 5 and 7 (parent 1): 5 and 7 show at the
        // top level.
        if (m_options.testFlag(ClassTreeOption::NoRoot) && node->parentKey == 0)
            continue;
        m_nodes.push_back(std::move(node));
    }
    // Stable, so equal keys keep their row order; byKey below then takes the first row of each key
    // as the one that receives children.
    std::stable_sort(m_nodes.begin(), m_nodes.end(),
                     [](const auto &a, const auto &b) { return a->key < b->key; });

    QHash<int, Node *> byKey;
    for (const auto &node : m_nodes)
        if (!byKey.contains(node->key))
            byKey.insert(node->key, node.get());
    for (const auto &node : m_nodes) {
        Node *parent = byKey.value(node->parentKey);
        // A node naming itself as parent stays a top node instead of forming a loop of one.
        if (parent && parent != node.get()) {
            node->parent = parent;
            parent->children.push_back(node.get());
        }
    }

    // Mark what hangs below the top nodes; a class still unmarked sits in a
    // parent loop: cut it from its parent and show it at the top.
    QSet<const Node *> reached;
    // Depth-first walk with an explicit stack, so deep trees do not recurse; the reached check
    // stops the walk from circling a loop.
    const auto mark = [&reached](Node *from) {
        std::vector<Node *> stack{from};
        while (!stack.empty()) {
            Node *node = stack.back();
            stack.pop_back();
            if (reached.contains(node))
                continue;
            reached.insert(node);
            for (Node *child : node->children)
                stack.push_back(child);
        }
    };
    for (const auto &node : m_nodes)
        if (!node->parent)
            mark(node.get());
    // Nodes come in key order, so in a parent loop the node with the lowest key is cut and becomes
    // a top node, and the rest keep their parents. E.g. 3 with parent 4 and 4 with parent 3: 3
    // goes to the top, 4 stays its child.
    for (const auto &node : m_nodes) {
        if (reached.contains(node.get()))
            continue;
        // An unreached node always has a parent here, because every parentless node was marked
        // above.
        auto &siblings = node->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), node.get()));
        node->parent = nullptr;
        mark(node.get());
    }

    for (const auto &node : m_nodes) {
        if (!node->parent)
            m_top.push_back(node.get());
    }
    // Siblings by key, then by source row for equal keys.
    const auto byKeyOrder = [](const Node *a, const Node *b) {
        return a->key != b->key ? a->key < b->key : a->sourceRow < b->sourceRow;
    };
    std::stable_sort(m_top.begin(), m_top.end(), byKeyOrder);
    for (std::size_t i = 0; i < m_top.size(); ++i)
        m_top[i]->rowInParent = int(i);
    // Each child list is renumbered after sorting so that rowInParent matches the list position
    // that index() uses.
    for (const auto &node : m_nodes) {
        std::stable_sort(node->children.begin(), node->children.end(), byKeyOrder);
        for (std::size_t i = 0; i < node->children.size(); ++i)
            node->children[i]->rowInParent = int(i);
    }
    endResetModel();
}

void ClassTreeModel::setCurrentKey(int key)
{
    // Unchanged key: no repaint.
    if (key == m_currentKey)
        return;
    // Looked up before m_currentKey changes; -1 or a key no longer shown gives an invalid index
    // and no signal.
    const QModelIndex before = indexOfKey(m_currentKey);
    m_currentKey = key;
    const QModelIndex after = indexOfKey(key);
    // Only these two roles depend on the current key, so only they are announced for the old and
    // the new row.
    const QList<int> roles{Qt::FontRole, Qt::ForegroundRole};
    if (before.isValid())
        emit dataChanged(before, before, roles);
    if (after.isValid())
        emit dataChanged(after, after, roles);
}

// Linear search in key order; with duplicate keys it finds the one from the lowest source row.
QModelIndex ClassTreeModel::indexOfKey(int key) const
{
    for (const auto &node : m_nodes)
        if (node->key == key)
            return indexOfNode(node.get());
    return {};
}

QList<QModelIndex> ClassTreeModel::nodesInTreeOrder() const
{
    QList<QModelIndex> order;
    // Pre-order walk: top nodes and children are pushed in reverse so the stack pops them in key
    // order, giving each parent before its subtree.
    std::vector<const Node *> stack(m_top.rbegin(), m_top.rend());
    while (!stack.empty()) {
        const Node *node = stack.back();
        stack.pop_back();
        order << indexOfNode(node);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            stack.push_back(*child);
    }
    return order;
}

// Root means parent key 0 in the row, not a top node: a top node whose parent is missing is no
// root, and with NoRoot no root exists.
bool ClassTreeModel::isRoot(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node && node->parentKey == 0;
}

bool ClassTreeModel::isLeaf(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node && node->children.empty();
}

ClassTreeModel::Node *ClassTreeModel::nodeOf(const QModelIndex &index) const
{
    // The pointer is a Node in m_nodes and stays valid only until the next setRows.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex ClassTreeModel::indexOfNode(const Node *node) const
{
    // A null node, the parent of a top node, gives the invalid index that Qt uses as the parent of
    // top-level rows.
    return node ? createIndex(node->rowInParent, 0, const_cast<Node *>(node)) : QModelIndex();
}

QString ClassTreeModel::field(const Node *node, int column) const
{
    return column < 0 ? QString() : Db::valueText(m_rows.cell(node->sourceRow, column));
}

QModelIndex ClassTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 exists; negative or too large rows give an invalid index.
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < int(m_top.size()) ? indexOfNode(m_top[row]) : QModelIndex();
    const Node *node = nodeOf(parent);
    if (parent.column() != 0 || row >= int(node->children.size()))
        return {};
    return indexOfNode(node->children[row]);
}

QModelIndex ClassTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    return node ? indexOfNode(node->parent) : QModelIndex();
}

int ClassTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_top.size());
    // Columns other than 0 have no children, as Qt expects of a one-column tree.
    if (parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int ClassTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ClassTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    Q_ASSERT(checkIndex(index));
    const Node *node = nodeOf(index);
    // Plain drops icons and the bold red look; names and the custom roles still answer.
    const bool plain = m_options.testFlag(ClassTreeOption::Plain);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->name;
    case Qt::DecorationRole:
        if (plain)
            return {};
        // Folder icon for a node with children, page icon for a leaf.
        return QApplication::style()->standardIcon(node->children.empty() ? QStyle::SP_FileIcon
                                                                          : QStyle::SP_DirIcon);
    case Qt::FontRole:
        if (!plain && node->key == m_currentKey) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (!plain && node->key == m_currentKey)
            return QColor(Qt::red);
        return {};
    case KeyRole:
        return node->key;
    case ParentKeyRole:
        return node->parentKey;
    case CodeRole:
        return field(node, m_colCode);
    case ShortCodeRole:
        return field(node, m_colShortCode);
    case CidRole:
        // A missing cid or id field reads as 0, matching the empty results of the text roles.
        return m_colCid < 0 ? 0 : m_rows.cell(node->sourceRow, m_colCid).toInt();
    case IdRole:
        return m_colId < 0 ? qint64(0) : m_rows.cell(node->sourceRow, m_colId).toLongLong();
    case SourceRowRole:
        return node->sourceRow;
    default:
        return {};
    }
}

bool ClassTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Refuses rows that flags() does not make editable (Plain trees, the root) and trees without
    // an id field, since the rename request carries the row id.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable)
        || m_colId < 0)
        return false;
    Node *node = nodeOf(index);
    const QString name = value.toString();
    // A blank name is refused, so the view drops the editor's text and the old name stays.
    if (name.trimmed().isEmpty())
        return false;
    // Same name: nothing is asked and the edit counts as done.
    if (name == node->name)
        return true;
    // The key is kept apart because a receiver that calls setRows inside the emit frees node.
    const int key = node->key;
    emit renameRequested(key, m_rows.cell(node->sourceRow, m_colId).toLongLong(), name);
    // The receiver may have rebuilt the tree: look the class up again.
    return indexOfKey(key).data(Qt::EditRole).toString() == name;
}

bool ClassTreeModel::applyRename(int key, const QString &name)
{
    // Unknown key: nothing changes.
    const QModelIndex index = indexOfKey(key);
    if (!index.isValid())
        return false;
    // Only the node's name changes; m_rows keeps the old text until the rows are given again.
    nodeOf(index)->name = name;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit classRenamed(key, name);
    return true;
}

Qt::ItemFlags ClassTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Q_ASSERT(checkIndex(index));
    const Node *node = nodeOf(index);
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // With LeafOnly a node with children stays enabled but not selectable, so it can be expanded
    // but never becomes current.
    if (!m_options.testFlag(ClassTreeOption::LeafOnly) || node->children.empty())
        flags |= Qt::ItemIsSelectable;
    // The root (parent key 0) and every node of a Plain tree stay read-only.
    if (!m_options.testFlag(ClassTreeOption::Plain) && node->parentKey != 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// ---- Delegate -----------------------------------------------------------------------

QWidget *ClassTreeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The default editor for text is a QLineEdit; any other editor is returned as it is.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setMaxLength(64);
    return editor;
}

void ClassTreeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // Only the current class has a foreground, so other rows keep the style's selection colours.
    if (!foreground.isValid())
        return;
    // The current class keeps its red on a pale selection, where the
    // style's highlighted text colour would hide it.
    const QColor red = foreground.value<QColor>();
    option->palette.setColor(QPalette::HighlightedText, red);
    option->palette.setColor(QPalette::Highlight, currentClassGround);
}

// ---- Tree view ----------------------------------------------------------------------

ClassTree::ClassTree(ClassTreeFields fields, ClassTreeOptions options, QWidget *parent)
    : QTreeView(parent)
    , m_model(new ClassTreeModel(std::move(fields), options, this))
{
    setModel(m_model);
    setItemDelegate(new ClassTreeDelegate(this));
    setHeaderHidden(true);
    // No edit triggers: a rename opens only through startRename.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    if (options.testFlag(ClassTreeOption::Plain)) {
        // A zero icon size also removes the room icons would take in a Plain tree.
        setIconSize(QSize(0, 0));
    } else {
        // The row of the current class, indentation included, on a pale
        // ground so its red stays readable.
        QPalette pale = palette();
        pale.setColor(QPalette::Highlight, currentClassGround);
        setPalette(pale);
    }

    // Every change of the view's current index, by mouse, keys or setCurrentIndex, goes through
    // chooseIndex.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { chooseIndex(current); });
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double click on a node that cannot be chosen (a parent under LeafOnly) emits nothing.
        if (index.flags() & Qt::ItemIsSelectable)
            emit classActivated(index.data(ClassTreeModel::KeyRole).toInt());
    });
    connect(m_model, &ClassTreeModel::renameRequested, this, &ClassTree::renameRequested);
    connect(m_model, &ClassTreeModel::classRenamed, this, [this](int key, const QString &name) {
        emit classRenamed(key, name);
        // The bound query still holds the old name; read it again once the
        // editor has closed.
        if (m_query)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // By the time the queued call runs, the query may be gone or closed.
                    if (m_query && m_query->isOpen())
                        m_query->requery(m_model->fields().id);
                },
                Qt::QueuedConnection);
    });
}

bool ClassTree::applyRename(int key, const QString &name)
{
    return m_model->applyRename(key, name);
}

void ClassTree::setRows(const Db::Rows &rows)
{
    // currentKey() is read before the model resets it to -1, so the current class survives the
    // rebuild when its key is still shown.
    adoptRows(rows, currentKey());
}

void ClassTree::bindQuery(Db::SharedQuery *query)
{
    // Drops every connection from the previous query, so its signals no longer rebuild this tree.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (!query)
        return;
    // Key of the query's current row, or the tree's own current key when the query has no current
    // row.
    const auto keyOfQueryRow = [this] {
        const int row = m_query->currentIndex();
        return row < 0 ? currentKey()
                       : int(m_query->rows().at(row).integer(m_model->fields().key));
    };
    connect(query, &Db::SharedQuery::opened, this,
            [this, keyOfQueryRow] { adoptRows(m_query->rows(), keyOfQueryRow()); });
    // Closing empties the tree with no preferred key, so nothing ends up current.
    connect(query, &Db::SharedQuery::closed, this, [this] { adoptRows({}, -1); });
    connect(query, &Db::SharedQuery::currentChanged, this, [this](int row) {
        // m_syncing skips the echo of chooseIndex's own setCurrentIndex on the query; a row of -1
        // changes nothing.
        if (m_syncing || row < 0)
            return;
        // Finds the node built from that row; a row without a node, such as the root under NoRoot,
        // changes nothing.
        for (const QModelIndex &index : m_model->nodesInTreeOrder()) {
            if (index.data(ClassTreeModel::SourceRowRole).toInt() == row) {
                selectKey(index.data(ClassTreeModel::KeyRole).toInt());
                return;
            }
        }
    });
    adoptRows(query->isOpen() ? query->rows() : Db::Rows(), keyOfQueryRow());
}

void ClassTree::adoptRows(const Db::Rows &rows, int preferredKey)
{
    m_model->setRows(rows);
    // Only top-level nodes are expanded here; deeper ones open as selectKey reaches them.
    for (int row = 0; row < m_model->rowCount(); ++row)
        expand(m_model->index(row, 0));
    // The preferred class wins when it is still shown and selectable; otherwise the first
    // selectable node, or under LeafOnly the first leaf.
    if (selectKey(preferredKey))
        return;
    if (m_model->options().testFlag(ClassTreeOption::LeafOnly))
        selectFirstLeaf();
    else
        selectFirst();
}

void ClassTree::chooseIndex(const QModelIndex &index)
{
    // An invalid or unselectable index leaves the current class as it was.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsSelectable))
        return;
    const int key = index.data(ClassTreeModel::KeyRole).toInt();
    // Returning on the same key stops the query sync and signal from repeating, as when selectKey
    // calls setCurrentIndex and then chooseIndex for one index.
    if (key == m_model->currentKey())
        return;
    m_model->setCurrentKey(key);
    if (m_query && m_query->isOpen()) {
        // Raised around the write so the query's currentChanged handler ignores the change it
        // causes.
        m_syncing = true;
        m_query->setCurrentIndex(index.data(ClassTreeModel::SourceRowRole).toInt());
        m_syncing = false;
    }
    emit currentClassChanged(key);
}

bool ClassTree::selectKey(int key)
{
    const QModelIndex index = m_model->indexOfKey(key);
    if (!index.isValid() || !(index.flags() & Qt::ItemIsSelectable))
        return false;
    // Ancestors are expanded first so the index is visible before it becomes current.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    expand(index);
    setCurrentIndex(index);
    chooseIndex(index); // after a rebuild the view's current index may not move
    scrollTo(index);
    return true;
}

bool ClassTree::selectByName(const QString &name)
{
    // Exact, case-sensitive match on the display name; only the first match is tried, so a
    // LeafOnly parent there makes it return false.
    for (const QModelIndex &index : m_model->nodesInTreeOrder())
        if (index.data().toString() == name)
            return selectKey(index.data(ClassTreeModel::KeyRole).toInt());
    return false;
}

bool ClassTree::selectFirst()
{
    for (const QModelIndex &index : m_model->nodesInTreeOrder())
        if (index.flags() & Qt::ItemIsSelectable)
            return selectKey(index.data(ClassTreeModel::KeyRole).toInt());
    return false;
}

bool ClassTree::selectFirstLeaf()
{
    // A leaf is selectable in every variant, so selectKey accepts the first one found.
    for (const QModelIndex &index : m_model->nodesInTreeOrder())
        if (m_model->isLeaf(index))
            return selectKey(index.data(ClassTreeModel::KeyRole).toInt());
    return false;
}

bool ClassTree::findNext(const QString &text)
{
    return findFrom(text, true);
}

bool ClassTree::findFirst(const QString &text)
{
    return findFrom(text, false);
}

bool ClassTree::findFrom(const QString &text, bool afterCurrent)
{
    // Leading and trailing spaces are ignored; a blank text finds nothing.
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return false;
    const QList<QModelIndex> order = m_model->nodesInTreeOrder();
    qsizetype start = 0;
    if (afterCurrent) {
        const QModelIndex current = m_model->indexOfKey(currentKey());
        const qsizetype at = order.indexOf(current);
        // Starts just after the current node, or at the top when there is none.
        start = at < 0 ? 0 : at + 1;
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        // The modulo wraps round, so the current node is tried last. E.g. 5 nodes, current at 3:
        // tried 4, 0, 1, 2, 3.
        const QModelIndex index = order[(start + i) % order.size()];
        if (m_model->isRoot(index) || !(index.flags() & Qt::ItemIsSelectable))
            continue;
        if (index.data().toString().startsWith(wanted, Qt::CaseInsensitive)
            || index.data(ClassTreeModel::ShortCodeRole)
                   .toString()
                   .startsWith(wanted, Qt::CaseInsensitive))
            return selectKey(index.data(ClassTreeModel::KeyRole).toInt());
    }
    return false;
}

QVariant ClassTree::currentValue(int role) const
{
    // No current class gives an invalid index, whose data is an invalid QVariant that reads as 0
    // or empty in the getters below.
    return m_model->indexOfKey(currentKey()).data(role);
}

int ClassTree::currentParentKey() const
{
    return currentValue(ClassTreeModel::ParentKeyRole).toInt();
}

QString ClassTree::currentName() const
{
    return currentValue(Qt::DisplayRole).toString();
}

QString ClassTree::currentCode() const
{
    return currentValue(ClassTreeModel::CodeRole).toString();
}

QString ClassTree::currentShortCode() const
{
    return currentValue(ClassTreeModel::ShortCodeRole).toString();
}

int ClassTree::currentCid() const
{
    return currentValue(ClassTreeModel::CidRole).toInt();
}

qint64 ClassTree::currentId() const
{
    return currentValue(ClassTreeModel::IdRole).toLongLong();
}

bool ClassTree::currentIsRoot() const
{
    // False with no current class, since an invalid index has no node.
    return m_model->isRoot(m_model->indexOfKey(currentKey()));
}

bool ClassTree::currentHasChildren() const
{
    const QModelIndex index = m_model->indexOfKey(currentKey());
    return index.isValid() && !m_model->isLeaf(index);
}

bool ClassTree::startRename()
{
    const QModelIndex index = m_model->indexOfKey(currentKey());
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return false;
    scrollTo(index);
    edit(index);
    // edit() may open nothing; the view's state tells whether an editor is open.
    return state() == EditingState;
}

// ---- Drop-down class field ----------------------------------------------------------

ClassDropDown::ClassDropDown(ClassTreeFields fields, ClassTreeOptions treeOptions, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
    , m_panel(new QFrame(this, Qt::Popup))
    , m_panelButtons(new QHBoxLayout)
    , m_tree(new ClassTree(std::move(fields), treeOptions, m_panel))
{
    m_edit->setObjectName(u"tclass"_s);
    m_edit->setReadOnly(true);
    // The filter watches clicks on the read-only line and keys in the tree.
    m_edit->installEventFilter(this);
    m_tree->installEventFilter(this);
    m_button->setObjectName(u"btnClass"_s);
    m_button->setArrowType(Qt::DownArrow);
    // The drop button never takes the focus, so clicking it leaves the focus where it was.
    m_button->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);

    m_panel->setObjectName(u"classPanel"_s);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_tree->setObjectName(u"classTree"_s);
    auto *ok = new QPushButton(u"确认"_s, m_panel);
    ok->setObjectName(u"btnOK"_s);
    auto *quit = new QPushButton(u"退出"_s, m_panel);
    quit->setObjectName(u"btnQuit"_s);
    // Neither built-in button is autoDefault, as for buttons added by addPanelButton.
    for (QPushButton *button : {ok, quit})
        button->setAutoDefault(false);
    m_panelButtons->addStretch(1);
    m_panelButtons->addWidget(ok);
    m_panelButtons->addWidget(quit);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->addWidget(m_tree, 1);
    panelLayout->addLayout(m_panelButtons);
    // Starting size; showPanel widens it to the field's width when the field is wider.
    m_panel->resize(260, 320);

    connect(m_button, &QToolButton::clicked, this, &ClassDropDown::showPanel);
    connect(ok, &QPushButton::clicked, this, &ClassDropDown::confirm);
    connect(quit, &QPushButton::clicked, this, &ClassDropDown::hidePanel);
    connect(m_tree, &ClassTree::classActivated, this, &ClassDropDown::confirm);
    // textEdited fires only on typing, not on takeCurrent's setText, so writing a class back
    // starts no search.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_edit->isReadOnly())
            m_tree->findFirst(text);
    });
}

void ClassDropDown::addPanelButton(QPushButton *button)
{
    button->setParent(m_panel);
    button->setAutoDefault(false);
    // Index 1 is after the stretch, so the caller's button goes ahead of the built-in ones.
    m_panelButtons->insertWidget(1, button);
}

void ClassDropDown::setEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
}

void ClassDropDown::showPanel()
{
    const QPoint below = mapToGlobal(QPoint(0, height()));
    // As wide as the field at least, and never narrower than the panel already is.
    m_panel->resize(qMax(width(), m_panel->width()), m_panel->height());
    m_panel->move(below);
    // The popup hands the keys to its focus widget: the tree has it before
    // the popup opens, so that Up, Down and Enter reach it from the start.
    m_tree->setFocus(Qt::PopupFocusReason);
    m_panel->show();
    m_tree->setFocus(Qt::PopupFocusReason);
}

void ClassDropDown::hidePanel()
{
    m_panel->hide();
}

bool ClassDropDown::isPanelShown() const
{
    return m_panel->isVisible();
}

bool ClassDropDown::confirm()
{
    // A key of -1 means no current class; the root is never taken.
    if (m_tree->currentKey() < 0 || m_tree->currentIsRoot())
        return false;
    takeCurrent();
    hidePanel();
    // Sent only after the chosen fields are filled and the panel is hidden.
    emit classChosen(m_chosenKey, m_chosenCode, m_chosenName);
    return true;
}

bool ClassDropDown::setChosenKey(int key)
{
    // Goes through selectKey, so the tree's current class and a bound query's row move too, but
    // classChosen is not sent.
    if (!m_tree->selectKey(key))
        return false;
    takeCurrent();
    return true;
}

void ClassDropDown::clearChoice()
{
    // Only the chosen values and the line are cleared; the tree keeps its current class.
    m_chosenKey = -1;
    m_chosenCid = 0;
    m_chosenCode.clear();
    m_chosenName.clear();
    m_edit->clear();
}

bool ClassDropDown::eventFilter(QObject *watched, QEvent *event)
{
    // Opens on release and only while the field is enabled; the event still goes on to the line.
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease && isEnabled())
        showPanel();
    // Enter in the tree takes its class, as "确认" does.
    // (An in-place rename's editor keeps its own Enter.)
    if (watched == m_tree && event->type() == QEvent::KeyPress && isPanelShown()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            // Consumed so the tree does not also act on Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClassDropDown::takeCurrent()
{
    // A snapshot of the tree's current class; later moves in the tree leave these values as they
    // are.
    m_chosenKey = m_tree->currentKey();
    m_chosenCid = m_tree->currentCid();
    m_chosenCode = m_tree->currentCode();
    m_chosenName = m_tree->currentName();
    m_edit->setText(m_chosenName);
}
