/*
 * Tests the goods-class code at three levels: the GoodsClass core functions that choose keys and
 * append, delete and rename classes; the ClassTree view and ClassTreeModel that show, select, find
 * and rename them; and the ClassDropDown that offers the tree in a popup. Each test starts from
 * the fixture's account set, whose class table holds only the root (key 1) and the default class
 * (key 2). Most tests add the six sample rows through addSampleClasses and compare the model with
 * sampleTree, using treeLines. Tests that expect nothing to be written take a TestDb::dump first
 * and compare it afterwards. A Db::Tx that ends without commit() rolls its changes back.
 */
#include "classtree.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "goodsclasstree.h"
#include "ledger/commands.h"
#include "services/goodsclass.h"
#include "services/numbering.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// One stored class: key goes to gc_key and gc_cid, parentKey to gc_pid, name to gc_name and
// shortCode to gc_jm.
struct ClassRow
{
    int key;
    int parentKey;
    const char16_t *name;
    const char16_t *shortCode;
};

// Stored out of key order on purpose: the tree must order siblings by key,
// not by the order the rows were written in.
//   所有类别 (1)
//     默认类别 (2)
//     食品 (3)         SP
//       零食 (9)       LS
//         薯片 (11)    SP
//     饮料 (5)         YL
//       果汁 (6)       GZ
//       饮用水 (7)     YYS
const ClassRow sampleClasses[] = {
    {9, 3, u"零食", u"LS"},  {5, 1, u"饮料", u"YL"}, {11, 9, u"薯片", u"SP"},
    {7, 5, u"饮用水", u"YYS"}, {3, 1, u"食品", u"SP"}, {6, 5, u"果汁", u"GZ"},
};

// The expected output of treeLines for the sample set. The root and the default class come from
// the account set. Siblings are listed by key, so 食品 (3) comes before 饮料 (5) even though 饮料 is
// stored first.
const QStringList sampleTree = {
    u"所有类别"_s, u"  默认类别"_s, u"  食品"_s, u"    零食"_s, u"      薯片"_s,
    u"  饮料"_s,   u"    果汁"_s,   u"    饮用水"_s,
};

// The values are bound as parameters in column order. gc_cid takes the same value as the key, and
// gc_sn is written empty, so a class added here has no code until something sets one.
void insertClass(int key, int parentKey, const QString &name, const QString &shortCode = {})
{
    Db::execSql(u"insert into jxc_goodsclass (gc_name, gc_pid, gc_key, gc_sn, gc_jm, gc_cid) "
                u"values (?, ?, ?, '', ?, ?)"_s,
                {name, parentKey, key, shortCode, key});
}

// The tree as a user reads it: one line per node, two blanks per level,
// walked through the model's own interface.
void appendLines(const QAbstractItemModel &model, const QModelIndex &parent, int depth,
                 QStringList &lines)
{
    // The walk is depth-first, so every node is followed at once by its whole subtree. With two
    // blanks per level, 薯片 at depth 3 is prefixed by six blanks.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        lines << QString(depth * 2, u' ') + index.data().toString();
        appendLines(model, index, depth + 1, lines);
    }
}

// The walk starts from the invalid index, which stands for the model's top level.
QStringList treeLines(const QAbstractItemModel &model)
{
    QStringList lines;
    appendLines(model, {}, 0, lines);
    return lines;
}

// Reads the name straight from the table, so a test can check what was stored and not only what
// the tree shows.
QString storedName(int key)
{
    return Db::getSqlValue(u"select gc_name from jxc_goodsclass where gc_key=?"_s, {key});
}

// Renders the icon at 16×16 so that two icons can be compared by their pixels rather than by
// identity.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Adds sample data and table queries on top of the account-set fixture, which also records the
// dialogs that were shown (m_messages).
class ClassTreeTest : public AccountSetTest
{
protected:
    // All six rows go in through one committed transaction, so they outlive the transactions that
    // individual tests roll back.
    void addSampleClasses()
    {
        Db::Tx tx;
        for (const ClassRow &row : sampleClasses)
            insertClass(row.key, row.parentKey, QString::fromUtf16(row.name),
                        QString::fromUtf16(row.shortCode));
        tx.commit();
    }

    // Returns the keys in ascending order so they can be compared with a sorted QList literal.
    QList<int> storedKeys()
    {
        QList<int> keys;
        for (const Db::Row &row :
             Db::openQuerySelect(u"select gc_key from jxc_goodsclass order by gc_key"_s))
            keys << int(row.integer(u"gc_key"_s));
        return keys;
    }

    // Rows whose parent key names no class (the root's 0 aside).
    int orphans()
    {
        // The gc_pid<>0 condition leaves out the root, whose parent is 0. Any other row counts
        // when no row carries its gc_pid as gc_key.
        return Db::getSqlValue(u"select count(*) from jxc_goodsclass c where c.gc_pid<>0 and "
                               u"not exists (select 1 from jxc_goodsclass p where p.gc_key=c.gc_pid)"_s)
            .toInt();
    }
};

// ---- Core: keys and deletion ----------------------------------------------------------

TEST_F(ClassTreeTest, NewKeyIsTheLargestPlusOneAndSkipsMultiplesOfTenAboveTen)
{
    struct Case
    {
        int largest; // 0: the default rows only (keys 1 and 2)
        int expected;
    };
    // Traced from the cases: 9 gives 10, because 10 is not above ten; 19 skips 20 and gives 21; 20
    // itself gives 21; 99 skips 100 and gives 101; 109 skips 110 and gives 111.
    const Case cases[] = {
        {0, 3}, {8, 9}, {9, 10}, {10, 11}, {19, 21}, {20, 21}, {29, 31}, {99, 101}, {109, 111},
    };
    for (const Case &c : cases) {
        // The transaction is never committed, so the inserted largest row disappears before the
        // next case.
        Db::Tx tx;
        if (c.largest > 0)
            insertClass(c.largest, 1, u"最大"_s);
        EXPECT_EQ(GoodsClass::getNewClassKey(), c.expected) << "largest " << c.largest;
        // tx rolls back: each case starts from the default rows.
    }

    Db::Tx tx;
    // With the table empty, even the root's key 1 is free, so the first key handed out is 1.
    Db::execSql(u"delete from jxc_goodsclass"_s);
    EXPECT_EQ(GoodsClass::getNewClassKey(), 1);
}

TEST_F(ClassTreeTest, AppendedClassesTakeTheNextKeysAndGetTheirCodes)
{
    // This transaction is never committed, so the appended rows and codes do not outlive the test.
    Db::Tx tx;
    // The first classes of a fresh account set follow the two default rows.
    const GoodsClass::NewClass first = GoodsClass::appendClass(GoodsClass::rootKey, u"新类别"_s);
    // appendClass only inserts the row. setNewClassCodes then fills the codes for that row id:
    // gc_sn, and gc_jm taken from the name's initials.
    Numbering::setNewClassCodes(first.id);
    const GoodsClass::NewClass child = GoodsClass::appendClass(2, u"新类别"_s);
    Numbering::setNewClassCodes(child.id);
    EXPECT_EQ(first.key, 3);
    EXPECT_EQ(child.key, 4);
    const Db::Rows rows = Db::openQuerySelect(
        u"select gc_key, gc_pid, gc_sn, gc_cid, gc_jm from jxc_goodsclass where gc_key in (3, 4) "
        u"order by gc_key"_s);
    ASSERT_EQ(rows.count(), 2);
    // The top-level class gets code 1001 and the child of the default class gets 1000100. gc_cid
    // is copied from the key.
    EXPECT_EQ(rows[0].text(u"gc_pid"_s), u"1"_s);
    EXPECT_EQ(rows[0].text(u"gc_sn"_s), u"1001"_s);
    EXPECT_EQ(rows[0].text(u"gc_cid"_s), u"3"_s);
    EXPECT_EQ(rows[0].text(u"gc_jm"_s), u"XLB"_s);
    EXPECT_EQ(rows[1].text(u"gc_pid"_s), u"2"_s);
    EXPECT_EQ(rows[1].text(u"gc_sn"_s), u"1000100"_s);

    // Across a multiple of ten: 18 is followed by 19, then 21; 20 never comes.
    insertClass(18, 1, u"十八"_s);
    // With 18 as the largest key, the next keys are 19 and then 21, so 20 is never handed out.
    EXPECT_EQ(GoodsClass::appendClass(1, u"a"_s).key, 19);
    EXPECT_EQ(GoodsClass::appendClass(1, u"b"_s).key, 21);
    EXPECT_FALSE(Db::exists(u"select 1 from jxc_goodsclass where gc_key=20"_s));
}

TEST_F(ClassTreeTest, AppendingNeedsATransactionAndAnExistingParent)
{
    // Called outside a transaction, appendClass throws before it writes anything. Inside one, a
    // parent key that does not exist (77) also throws.
    EXPECT_THROW(GoodsClass::appendClass(1, u"x"_s), DbError);
    Db::Tx tx;
    EXPECT_THROW(GoodsClass::appendClass(77, u"x"_s), DbError);
    // Neither failed call left a row behind.
    EXPECT_EQ(storedKeys(), (QList<int>{1, 2}));
}

TEST_F(ClassTreeTest, DeletingAClassTakesItsWholeSubtreeAndLeavesNoOrphan)
{
    // The goods row below belongs to class 11 and is committed, so it is there in every case even
    // though each case rolls back.
    addSampleClasses();
    {
        Db::Tx tx;
        // Goods of the deleted classes stay: that is the windows' question.
        Db::execSql(u"insert into jxc_goods (g_sn, g_name, gc_sn, gc_cid) values "
                    u"('90000001', '薯片A', '1001100100', 11)"_s);
        tx.commit();
    }
    struct Case
    {
        const char *what;
        int key;
        int deleted;
        QList<int> left;
    };
    // Traced from the rows: deleting 9 also takes 11, giving 2; deleting 3 takes 3, 9 and 11;
    // deleting 5 takes 5, 6 and 7; an unknown key deletes 0.
    const Case cases[] = {
        {"a leaf", 11, 1, {1, 2, 3, 5, 6, 7, 9}},
        {"a middle class", 9, 2, {1, 2, 3, 5, 6, 7}},
        {"a top class", 3, 3, {1, 2, 5, 6, 7}},
        {"a top class with two children", 5, 3, {1, 2, 3, 9, 11}},
        {"no such key", 42, 0, {1, 2, 3, 5, 6, 7, 9, 11}},
    };
    for (const Case &c : cases) {
        // Ends without commit, so the next case sees the full sample set again.
        Db::Tx outer; // rolled back after each case
        EXPECT_EQ(GoodsClass::deleteClass(c.key), c.deleted) << c.what;
        EXPECT_EQ(storedKeys(), c.left) << c.what;
        EXPECT_EQ(orphans(), 0) << c.what;
        // Deleting classes never deletes goods: the goods row of class 11 is still there.
        EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_goods where g_sn='90000001'"_s),
                  u"1"_s);
    }
    // Its own transaction: no outer one is needed, and it commits.
    EXPECT_EQ(GoodsClass::deleteClass(5), 3);
    // Called outside any transaction, the delete still runs and is committed, so it remains after
    // the test's checks.
    EXPECT_EQ(storedKeys(), (QList<int>{1, 2, 3, 9, 11}));
}

TEST_F(ClassTreeTest, DeletingNeverTakesTheRootOrTheDefaultClass)
{
    addSampleClasses();
    {
        // The default class moved below 食品 (a move keeps its gc_cid 2).
        Db::Tx tx;
        // Once the default class sits below 食品, deleting 3 would also take it. The delete of 3
        // must therefore be refused as a whole, just like deleting 1 or 2.
        Db::execSql(u"update jxc_goodsclass set gc_pid=3 where gc_cid=2"_s);
        tx.commit();
    }
    // Every refused call must leave the whole account set byte for byte as this snapshot.
    const QString before = TestDb::dump(Db::accountSet());
    for (int key : {1, 2, 3}) {
        EXPECT_THROW(GoodsClass::deleteClass(key), DbError) << key;
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before) << key;
    }
}

TEST_F(ClassTreeTest, DeletingAClassInAParentLoopEnds)
{
    Db::Tx tx;
    // 30 and 31 are each other's parent, and 32 hangs below 31. The walk over the subtree must
    // stop after visiting the three rows once each.
    insertClass(30, 31, u"甲"_s);
    insertClass(31, 30, u"乙"_s);
    insertClass(32, 31, u"丙"_s);
    EXPECT_EQ(GoodsClass::deleteClass(30), 3);
    EXPECT_EQ(storedKeys(), (QList<int>{1, 2}));
}

TEST_F(ClassTreeTest, AFailedDeleteLeavesEveryRow)
{
    addSampleClasses();
    const QString before = TestDb::dump(Db::accountSet());
    // Every write now throws. A delete that has already started must roll back, so the dump must
    // match.
    Db::setWriteHook([](const QString &) { throw std::runtime_error("disk full"); });
    EXPECT_ANY_THROW(GoodsClass::deleteClass(3));
    // The hook is removed before the checks so that nothing afterwards is made to fail by it.
    Db::setWriteHook({});
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
}

TEST_F(ClassTreeTest, RenameStoresTheNameAsTypedWithItsInitialsInOneTransaction)
{
    addSampleClasses();
    // renameClass takes the row id, not the key, so the test looks the id up by key.
    const auto idOf = [](int key) {
        return Db::getSqlValue(u"select id from jxc_goodsclass where gc_key=?"_s, {key})
            .toLongLong();
    };
    const auto shortCode = [](int key) {
        return Db::getSqlValue(u"select gc_jm from jxc_goodsclass where gc_key=?"_s, {key});
    };

    // Its own transaction: no outer one is needed, and it commits.
    GoodsClass::renameClass(idOf(9), u"休闲零食"_s);
    EXPECT_EQ(storedName(9), u"休闲零食"_s);
    EXPECT_EQ(shortCode(9), u"XXLS"_s);
    // Quotes and blanks are values, stored as typed.
    GoodsClass::renameClass(idOf(6), u" 果汁' or '1'='1"_s);
    EXPECT_EQ(storedName(6), u" 果汁' or '1'='1"_s);
    EXPECT_EQ(storedName(7), u"饮用水"_s);

    // Inside a command's transaction it is rolled back with the command.
    {
        // The rename joins the open outer transaction. It is visible inside it and gone once the
        // transaction rolls back uncommitted.
        Db::Tx outer;
        GoodsClass::renameClass(idOf(5), u"酒水"_s);
        EXPECT_EQ(storedName(5), u"酒水"_s);
    }
    EXPECT_EQ(storedName(5), u"饮料"_s);
    EXPECT_EQ(shortCode(5), u"YL"_s);

    // Refused or failed: nothing changes, no transaction is left open.
    const qint64 gone = idOf(11);
    GoodsClass::deleteClass(11);
    const QString afterDelete = TestDb::dump(Db::accountSet());
    try {
        GoodsClass::renameClass(gone, u"薯条"_s);
        ADD_FAILURE() << "a deleted class was renamed";
    } catch (const Ledger::Refusal &refusal) {
        EXPECT_EQ(refusal.text(), GoodsClass::Texts::renameGone);
    }
    EXPECT_EQ(TestDb::dump(Db::accountSet()), afterDelete);
    // Both a null and an all-blank name throw DbError and leave the data unchanged.
    for (const QString &blank : {QString(), u"   "_s}) {
        EXPECT_THROW(GoodsClass::renameClass(idOf(9), blank), DbError);
        EXPECT_EQ(TestDb::dump(Db::accountSet()), afterDelete);
    }
    Db::setWriteHook([](const QString &) { throw std::runtime_error("disk full"); });
    EXPECT_ANY_THROW(GoodsClass::renameClass(idOf(9), u"薯条"_s));
    Db::setWriteHook({});
    EXPECT_EQ(TestDb::dump(Db::accountSet()), afterDelete);
    EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
    // A depth of zero shows that none of the failed calls left a transaction open.
    EXPECT_EQ(Db::accountSet().txDepth(), 0);
}

// ---- Tree -----------------------------------------------------------------------------

TEST_F(ClassTreeTest, TreeShowsSiblingsInKeyOrder)
{
    addSampleClasses();
    // The widget is built from the field names given by GoodsClassTree::fields() and is filled by
    // GoodsClassTree::load.
    ClassTree tree(GoodsClassTree::fields());
    GoodsClassTree::load(tree);
    EXPECT_EQ(treeLines(*tree.model()), sampleTree);
    // It opens on the root, its top level unfolded.
    EXPECT_EQ(tree.currentName(), u"所有类别"_s);
    EXPECT_TRUE(tree.isExpanded(tree.model()->index(0, 0)));

    // The tree reads the fields its owner names, whatever they are called.
    ClassTree named({.key = u"k"_s, .parentKey = u"up"_s, .name = u"caption"_s,
                     .shortCode = u"initials"_s});
    named.setRows(Db::openQuerySelect(u"select gc_key as k, gc_pid as up, gc_name as caption, "
                                      u"gc_jm as initials from jxc_goodsclass"_s));
    EXPECT_EQ(treeLines(*named.model()), sampleTree);
    // Lower-case yys matches the short code YYS of 饮用水, key 7.
    ASSERT_TRUE(named.findFirst(u"yys"_s));
    EXPECT_EQ(named.currentKey(), 7);
}

TEST_F(ClassTreeTest, ParentLoopIsShownOnceAtTheTop)
{
    {
        Db::Tx tx;
        // 30 and 31 form a parent loop, and 33 names a parent, 99, that does not exist.
        insertClass(30, 31, u"甲"_s);
        insertClass(31, 30, u"乙"_s);
        insertClass(33, 99, u"无主"_s); // parent missing
        tx.commit();
    }
    ClassTree tree(GoodsClassTree::fields());
    GoodsClassTree::load(tree);
    // Neither the loop nor the orphan can reach the root, so they are shown at the top level after
    // the root's subtree. 甲 is shown once with 乙 below it, and the loop is not followed again.
    EXPECT_EQ(treeLines(*tree.model()),
              (QStringList{u"所有类别"_s, u"  默认类别"_s, u"甲"_s, u"  乙"_s, u"无主"_s}));
}

TEST_F(ClassTreeTest, VariantsShowAndChooseTheirClasses)
{
    addSampleClasses();
    struct Case
    {
        const char *what;
        ClassTreeOptions options;
        QStringList lines;
        QString opensOn;
        bool branchChoosable; // 食品, which has subclasses
        bool icons;
        bool renamable;
    };
    const QStringList withoutRoot = {u"默认类别"_s, u"食品"_s, u"  零食"_s, u"    薯片"_s,
                                     u"饮料"_s,     u"  果汁"_s, u"  饮用水"_s};
    // NoRoot drops the root and lifts its children to the top. LeafOnly opens on the first class
    // without subclasses and refuses 食品 (3). Plain shows no icons and does not offer a rename.
    const Case cases[] = {
        {"with root", {}, sampleTree, u"所有类别"_s, true, true, true},
        {"without root", ClassTreeOption::NoRoot, withoutRoot, u"默认类别"_s, true, true, true},
        {"leaf only", ClassTreeOption::LeafOnly, sampleTree, u"默认类别"_s, false, true, true},
        {"plain", ClassTreeOption::Plain, sampleTree, u"所有类别"_s, true, false, false},
        {"plain without root, leaf only",
         ClassTreeOption::NoRoot | ClassTreeOption::LeafOnly | ClassTreeOption::Plain,
         withoutRoot, u"默认类别"_s, false, false, false},
    };
    for (const Case &c : cases) {
        ClassTree tree(GoodsClassTree::fields(), c.options);
        GoodsClassTree::load(tree);
        EXPECT_EQ(treeLines(*tree.model()), c.lines) << c.what;
        EXPECT_EQ(tree.currentName(), c.opensOn) << c.what;
        EXPECT_EQ(tree.selectKey(3), c.branchChoosable) << c.what;
        EXPECT_TRUE(tree.selectKey(6)) << c.what;
        EXPECT_EQ(tree.currentName(), u"果汁"_s) << c.what;

        // 果汁 (6) is a leaf and 饮料 (5) has children, so they show the style's file and folder icons
        // respectively, compared by pixels.
        const QModelIndex leaf = tree.classModel()->indexOfKey(6);
        const QModelIndex branch = tree.classModel()->indexOfKey(5);
        EXPECT_EQ(leaf.data(Qt::DecorationRole).isValid(), c.icons) << c.what;
        if (c.icons) {
            EXPECT_EQ(iconImage(leaf.data(Qt::DecorationRole).value<QIcon>()),
                      iconImage(QApplication::style()->standardIcon(QStyle::SP_FileIcon)));
            EXPECT_EQ(iconImage(branch.data(Qt::DecorationRole).value<QIcon>()),
                      iconImage(QApplication::style()->standardIcon(QStyle::SP_DirIcon)));
        }
        // startRename returns whether an editor was opened for the current class, here 果汁.
        EXPECT_EQ(tree.startRename(), c.renamable) << c.what;
    }
}

TEST_F(ClassTreeTest, OnlyTheCurrentClassIsBoldAndRed)
{
    addSampleClasses();
    ClassTree tree(GoodsClassTree::fields());
    GoodsClassTree::load(tree);
    // The spy records each key that currentClassChanged reports.
    QSignalSpy changed(&tree, &ClassTree::currentClassChanged);
    ASSERT_TRUE(tree.selectKey(9));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 9);
    // The code is empty because insertClass writes gc_sn as ''.
    EXPECT_EQ(tree.currentCode(), u""_s);
    EXPECT_EQ(tree.currentShortCode(), u"LS"_s);
    EXPECT_EQ(tree.currentParentKey(), 3);
    EXPECT_FALSE(tree.currentIsRoot());
    EXPECT_TRUE(tree.currentHasChildren());
    // Its ancestors were unfolded to show it.
    EXPECT_TRUE(tree.isExpanded(tree.classModel()->indexOfKey(3)));

    // nodesInTreeOrder visits every node, so each class other than 9 is checked to be neither bold
    // nor red.
    for (const QModelIndex &index : tree.classModel()->nodesInTreeOrder()) {
        const bool current = index.data(ClassTreeModel::KeyRole).toInt() == 9;
        const QVariant font = index.data(Qt::FontRole);
        EXPECT_EQ(font.isValid() && font.value<QFont>().bold(), current) << index.data().toString().toStdString();
        EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red), current);
    }
    // Choosing it again changes nothing and tells nobody.
    tree.selectKey(9);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ClassTreeTest, ChoosingByNameTakesTheFirstNodeInTreeOrder)
{
    addSampleClasses();
    {
        Db::Tx tx;
        // Key 4 is smaller than 9, but 零食 (4) sits under 饮料 (5). The tree reaches it after 零食 (9),
        // which sits under 食品 (3).
        insertClass(4, 5, u"零食"_s); // a second 零食, under 饮料, smaller key
        tx.commit();
    }
    ClassTree tree(GoodsClassTree::fields());
    GoodsClassTree::load(tree);
    ASSERT_TRUE(tree.selectByName(u"零食"_s));
    EXPECT_EQ(tree.currentKey(), 9); // 食品 comes before 饮料
    // When no class matches, the call returns false and the current class stays 9.
    EXPECT_FALSE(tree.selectByName(u"没有"_s));
    EXPECT_EQ(tree.currentKey(), 9);
}

TEST_F(ClassTreeTest, FindMovesToTheNextMatchingClassAndWraps)
{
    addSampleClasses();
    ClassTree tree(GoodsClassTree::fields());
    GoodsClassTree::load(tree);
    // Everything is folded first, so finding a class has to unfold its ancestors.
    tree.collapseAll();
    struct Step
    {
        bool first; // findFirst, else findNext
        const char16_t *text;
        bool found;
        const char16_t *current;
    };
    // findNext searches from the current class onwards and wraps to the start. "sp" matches the
    // short codes of both 食品 and 薯片; "饮" matches the names 饮料 and 饮用水. The root never matches, an
    // all-blank text finds nothing, and surrounding blanks are trimmed away.
    const Step steps[] = {
        {false, u"sp", true, u"食品"},    // short code, letter case ignored
        {false, u"sp", true, u"薯片"},    // the next one
        {false, u"sp", true, u"食品"},    // round again
        {false, u"饮", true, u"饮料"},    // by name
        {false, u"饮", true, u"饮用水"},
        {false, u"饮", true, u"饮料"},
        {true, u"Gz", true, u"果汁"},
        {false, u"sy", false, u"果汁"},   // the root's SYLB is never found
        {false, u"所有", false, u"果汁"},
        {false, u"xyz", false, u"果汁"},
        {false, u"  ", false, u"果汁"},
        {true, u" ls ", true, u"零食"},   // trimmed
    };
    for (const Step &s : steps) {
        const QString text = QString::fromUtf16(s.text);
        EXPECT_EQ(s.first ? tree.findFirst(text) : tree.findNext(text), s.found) << text.toStdString();
        EXPECT_EQ(tree.currentName(), QString::fromUtf16(s.current)) << text.toStdString();
    }
    // The found class was unfolded into view.
    EXPECT_TRUE(tree.isExpanded(tree.classModel()->indexOfKey(3)));

    // LeafOnly skips 食品, which has subclasses, so the first match for "sp" is 薯片.
    ClassTree leaves(GoodsClassTree::fields(), ClassTreeOption::LeafOnly);
    GoodsClassTree::load(leaves);
    ASSERT_TRUE(leaves.findFirst(u"sp"_s));
    EXPECT_EQ(leaves.currentName(), u"薯片"_s); // 食品 has subclasses
}

TEST_F(ClassTreeTest, RenameInPlaceIsAskedOfTheOwnerWhoStoresItThroughCore)
{
    addSampleClasses();
    ClassTree tree(GoodsClassTree::fields());
    // Connects the owner's handler, which stores requested renames. It has to be in place before
    // any edit.
    GoodsClassTree::handleRenames(tree);
    tree.resize(260, 300);
    tree.show();
    // The view has to be shown before it can open an inline editor.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    GoodsClassTree::load(tree);
    QSignalSpy requested(&tree, &ClassTree::renameRequested);
    QSignalSpy renamed(&tree, &ClassTree::classRenamed);

    struct Case
    {
        const char16_t *typed;
        const char16_t *stored; // name afterwards
        int requests;
    };
    // Stored as typed with its blanks; renamed again; the same name asks for nothing; empty or
    // blank text keeps the old name and asks for nothing.
    const Case cases[] = {
        {u" 散装 零食", u" 散装 零食", 1}, // stored as typed
        {u"休闲零食", u"休闲零食", 1},
        {u"休闲零食", u"休闲零食", 0},     // unchanged: nothing to ask
        {u"", u"休闲零食", 0},             // an empty name keeps the old one
        {u"   ", u"休闲零食", 0},
    };
    ASSERT_TRUE(tree.selectKey(9));
    const qint64 id = tree.currentId();
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        requested.clear();
        renamed.clear();
        ASSERT_TRUE(tree.startRename());
        // QPointer becomes null once the editor has been deleted, which proves the view closed it.
        QPointer<QLineEdit> editor = tree.viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the view commits and closes the editor queued
        // Deferred deletes are run explicitly so that the editor is actually destroyed before the
        // check.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull());
        EXPECT_EQ(storedName(9), QString::fromUtf16(c.stored));
        EXPECT_EQ(tree.currentName(), QString::fromUtf16(c.stored));
        ASSERT_EQ(requested.count(), c.requests);
        EXPECT_EQ(renamed.count(), c.requests);
        if (c.requests == 1) {
            EXPECT_EQ(requested.at(0).at(0).toInt(), 9);
            EXPECT_EQ(requested.at(0).at(1).toLongLong(), id);
            EXPECT_EQ(requested.at(0).at(2).toString(), typed);
        }
    }
    // The short code follows the last stored name, 休闲零食.
    EXPECT_EQ(Db::getSqlValue(u"select gc_jm from jxc_goodsclass where gc_key=9"_s), u"XXLS"_s);
    // No successful rename showed a dialog.
    EXPECT_TRUE(m_messages.shown().isEmpty());

    ASSERT_TRUE(tree.selectKey(1));
    EXPECT_FALSE(tree.startRename()); // the root keeps its name
}

TEST_F(ClassTreeTest, TheTreeAsksForARenameAndStoresNothing)
{
    addSampleClasses();
    const QString before = TestDb::dump(Db::accountSet());
    // No handleRenames here, so nothing answers renameRequested.
    ClassTree tree(GoodsClassTree::fields()); // no owner handles its requests
    GoodsClassTree::load(tree);
    QSignalSpy requested(&tree, &ClassTree::renameRequested);
    QSignalSpy renamed(&tree, &ClassTree::classRenamed);
    const QModelIndex juice = tree.classModel()->indexOfKey(6);

    // setData only emits renameRequested with key, row id and new name, then returns false. The
    // node keeps showing 果汁.
    EXPECT_FALSE(tree.model()->setData(juice, u"鲜榨果汁"_s));
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toInt(), 6);
    EXPECT_EQ(requested.at(0).at(1).toLongLong(),
              Db::getSqlValue(u"select id from jxc_goodsclass where gc_key=6"_s).toLongLong());
    EXPECT_EQ(requested.at(0).at(2).toString(), u"鲜榨果汁"_s);
    EXPECT_EQ(juice.data().toString(), u"果汁"_s);
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);

    // The owner stored it: the class shows the name, and still nothing is
    // written by the tree.
    EXPECT_TRUE(tree.applyRename(6, u"鲜榨果汁"_s));
    EXPECT_EQ(juice.data().toString(), u"鲜榨果汁"_s);
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(1).toString(), u"鲜榨果汁"_s);
    EXPECT_FALSE(tree.applyRename(42, u"无"_s));
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);

    // Rows without a row id: the tree cannot name the class, so asks nothing.
    ClassTreeFields noId = GoodsClassTree::fields();
    noId.id.clear();
    ClassTree anonymous(noId);
    anonymous.setRows(GoodsClass::classRows());
    QSignalSpy asked(&anonymous, &ClassTree::renameRequested);
    EXPECT_FALSE(anonymous.model()->setData(anonymous.classModel()->indexOfKey(6), u"x"_s));
    EXPECT_EQ(asked.count(), 0);
}

TEST_F(ClassTreeTest, ARefusedRenameShowsItsTextAndTheTreeKeepsTheOldName)
{
    struct Case
    {
        const char *what;
        std::function<void()> meanwhile; // what happens before the rename is stored
        QString shown;
        Dialogs::Shown::Kind kind;
    };
    // A Refusal appears as an Information message with its text. A DbError appears as a Plain
    // message containing the error text.
    const Case cases[] = {
        {"deleted on another workstation",
         [] { GoodsClass::deleteClass(6); }, GoodsClass::Texts::renameGone,
         Dialogs::Shown::Kind::Information},
        {"the write fails",
         [] {
             Db::setWriteHook([](const QString &) {
                 throw DbError(DbError::Kind::Statement, u"execSql"_s, u"disk i/o error"_s);
             });
         },
         u"disk i/o error"_s, Dialogs::Shown::Kind::Plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Db::Tx tx;
            // The first case commits the deletion of class 6, so each case rebuilds the sample set
            // from the default rows.
            Db::execSql(u"delete from jxc_goodsclass where gc_key>2"_s);
            tx.commit();
        }
        addSampleClasses();
        m_messages.clear();
        ClassTree tree(GoodsClassTree::fields());
        GoodsClassTree::handleRenames(tree);
        GoodsClassTree::load(tree);
        QSignalSpy renamed(&tree, &ClassTree::classRenamed);
        // This runs after the tree is loaded, so the tree still shows class 6 while its row is
        // gone or every write fails.
        c.meanwhile();
        const QString before = TestDb::dump(Db::accountSet());

        EXPECT_FALSE(tree.model()->setData(tree.classModel()->indexOfKey(6), u"鲜榨果汁"_s));
        // The hook is removed before the checks so that later cases and fixture code write
        // normally.
        Db::setWriteHook({});
        EXPECT_EQ(tree.classModel()->indexOfKey(6).data().toString(), u"果汁"_s);
        EXPECT_EQ(renamed.count(), 0);
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
        // The failed rename must not leave a transaction open.
        EXPECT_EQ(Db::accountSet().txDepth(), 0);
        ASSERT_EQ(m_messages.shown().size(), 1);
        EXPECT_TRUE(m_messages.shown().at(0).text.contains(c.shown))
            << m_messages.shown().at(0).text.toStdString();
        EXPECT_EQ(m_messages.shown().at(0).kind, c.kind);
        EXPECT_EQ(m_messages.shown().at(0).title, u"系统提示"_s);
    }
}

TEST_F(ClassTreeTest, BoundQueryMovesWithTheTreeBothWays)
{
    addSampleClasses();
    // Registers a named shared query. Binding the tree to it makes the query's rows the tree's
    // source and keeps the current rows of the two in step.
    m_dataModule->registerQuery(u"ADOQueryGoodsClass"_s,
                                u"select * from jxc_goodsclass order by gc_key"_s);
    Db::SharedQuery &query = Db::query(u"ADOQueryGoodsClass"_s);
    query.open();
    ClassTree tree(GoodsClassTree::fields());
    GoodsClassTree::handleRenames(tree);
    tree.bindQuery(&query);
    EXPECT_EQ(treeLines(*tree.model()), sampleTree);

    // Selecting in the tree moves the query to the same row.
    ASSERT_TRUE(tree.selectKey(7));
    EXPECT_EQ(query.current().text(u"gc_name"_s), u"饮用水"_s);

    // Moving the query selects the matching class in the tree.
    ASSERT_TRUE(query.locate(u"gc_key"_s, u"11"_s));
    EXPECT_EQ(tree.currentName(), u"薯片"_s);

    // A rename reaches the query once the editor is done; the tree stays on
    // the class.
    ASSERT_TRUE(tree.model()->setData(tree.classModel()->indexOfKey(11), u"薯条"_s));
    QApplication::processEvents();
    EXPECT_EQ(query.current().text(u"gc_name"_s), u"薯条"_s);
    EXPECT_EQ(tree.currentKey(), 11);

    // Reopened after a new class: rebuilt on the query's first row, as the
    // windows expect after reopening it.
    {
        Db::Tx tx;
        // Giving 11 a child makes it a branch, which shows after the query is reopened.
        GoodsClass::appendClass(11, u"新类别"_s);
        tx.commit();
    }
    // Reopening rebuilds the tree and makes the query's first row current. With order by gc_key,
    // that row is key 1.
    query.open();
    EXPECT_EQ(tree.currentKey(), 1);
    ASSERT_TRUE(tree.selectKey(11));
    EXPECT_TRUE(tree.currentHasChildren());
    EXPECT_EQ(query.current().text(u"gc_key"_s), u"11"_s);
    // Closing the query empties the model, and currentKey reports -1 for no current class.
    query.close();
    EXPECT_EQ(tree.model()->rowCount(), 0);
    EXPECT_EQ(tree.currentKey(), -1);
}

TEST_F(ClassTreeTest, ModelPassesTheModelTester)
{
    addSampleClasses();
    ClassTreeModel model(GoodsClassTree::fields());
    // Fatal mode stops the test at the first broken model rule while rows are reset, selected and
    // renamed.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Each variant has its own tester and is destroyed at the end of its iteration.
    for (ClassTreeOptions options : {ClassTreeOptions{}, ClassTreeOptions{ClassTreeOption::NoRoot}}) {
        ClassTreeModel variant(GoodsClassTree::fields(), options);
        QAbstractItemModelTester variantTester(&variant,
                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        variant.setRows(GoodsClass::classRows());
        variant.setCurrentKey(6);
    }
    // An owner that stores renames at once, as a window's handler does.
    QObject::connect(&model, &ClassTreeModel::renameRequested, &model,
                     [&model](int key, qint64 id, const QString &name) {
                         GoodsClass::renameClass(id, name);
                         model.applyRename(key, name);
                     });
    model.setRows(GoodsClass::classRows());
    model.setCurrentKey(9);
    model.setCurrentKey(3);
    EXPECT_TRUE(model.setData(model.indexOfKey(7), u"矿泉水"_s));
    // Emptying the model and reloading from the table proves the new name 矿泉水 was stored, not only
    // shown.
    model.setRows({});
    model.setRows(GoodsClass::classRows());
    EXPECT_EQ(model.indexOfKey(7).data().toString(), u"矿泉水"_s);
}

// ---- Drop-down ------------------------------------------------------------------------

TEST_F(ClassTreeTest, DropDownWritesTheChosenClassBack)
{
    addSampleClasses();
    {
        Db::Tx tx;
        // Class 6 is given a code so that the code of a chosen class can be checked.
        Db::execSql(u"update jxc_goodsclass set gc_sn='1002100' where gc_key=6"_s);
        tx.commit();
    }
    QWidget host;
    host.resize(420, 380);
    // host owns the drop-down and deletes it.
    auto *dropDown = new ClassDropDown(GoodsClassTree::fields(), {}, &host);
    dropDown->setGeometry(90, 20, 200, 24);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    GoodsClassTree::load(*dropDown->tree());
    QSignalSpy chosen(dropDown, &ClassDropDown::classChosen);

    // The button drops the panel down under the field.
    QTest::mouseClick(dropDown->dropButton(), Qt::LeftButton);
    ASSERT_TRUE(dropDown->isPanelShown());
    // (The platform may shift a popup by its frame by a pixel or two.)
    const QPoint below = dropDown->mapToGlobal(QPoint(0, dropDown->height()));
    // The panel must open within four pixels, as a Manhattan distance, of the field's bottom-left
    // corner.
    EXPECT_LE((dropDown->panel()->pos() - below).manhattanLength(), 4);

    // The root is never taken.
    auto *ok = dropDown->panel()->findChild<QPushButton *>(u"btnOK"_s);
    // The tree opens on the root, and OK with the root current leaves the panel open and emits
    // nothing.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dropDown->isPanelShown());
    EXPECT_EQ(chosen.count(), 0);

    ASSERT_TRUE(dropDown->tree()->selectKey(6));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dropDown->isPanelShown());
    ASSERT_EQ(chosen.count(), 1);
    // The signal's second argument is the chosen class's gc_sn.
    EXPECT_EQ(chosen.at(0).at(1).toString(), u"1002100"_s);
    EXPECT_EQ(dropDown->lineEdit()->text(), u"果汁"_s);
    EXPECT_EQ(dropDown->chosenKey(), 6);
    EXPECT_EQ(dropDown->chosenCid(), 6);
    EXPECT_EQ(dropDown->chosenCode(), u"1002100"_s);

    // A click on the field drops it down too; a double click on a class takes it.
    QTest::mouseClick(dropDown->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(dropDown->isPanelShown());
    ClassTree *tree = dropDown->tree();
    const QModelIndex water = tree->classModel()->indexOfKey(7);
    tree->scrollTo(water);
    const QPoint at = tree->visualRect(water).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(dropDown->isPanelShown());
    EXPECT_EQ(dropDown->lineEdit()->text(), u"饮用水"_s);
    EXPECT_EQ(chosen.count(), 2);

    // "退出" takes nothing.
    dropDown->showPanel();
    tree->selectKey(3);
    QTest::mouseClick(dropDown->panel()->findChild<QPushButton *>(u"btnQuit"_s), Qt::LeftButton);
    EXPECT_FALSE(dropDown->isPanelShown());
    EXPECT_EQ(dropDown->chosenName(), u"饮用水"_s);
}

// The keys go where the focus is: the tree has it as soon as the panel
// drops down, Up and Down walk the classes, Enter takes the one reached.
TEST_F(ClassTreeTest, TheDroppedDownTreeAnswersUpDownAndEnter)
{
    addSampleClasses();
    QWidget host;
    host.resize(420, 380);
    auto *dropDown = new ClassDropDown(GoodsClassTree::fields(), {}, &host);
    dropDown->setGeometry(90, 20, 200, 24);
    host.show();
    host.activateWindow();
    // The window has to be active so that the popup's tree can take keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    GoodsClassTree::load(*dropDown->tree());
    ASSERT_TRUE(dropDown->tree()->selectKey(6));
    QSignalSpy chosen(dropDown, &ClassDropDown::classChosen);

    QTest::mouseClick(dropDown->dropButton(), Qt::LeftButton);
    ASSERT_TRUE(dropDown->isPanelShown());
    ASSERT_EQ(QApplication::focusWidget(), dropDown->tree());
    // Up and Down follow the visible rows starting from 果汁. From 饮料, Up lands directly on 食品, so
    // 食品's subclasses are not shown at that point.
    const struct
    {
        Qt::Key key;
        const char16_t *current;
    } steps[] = {{Qt::Key_Down, u"饮用水"}, {Qt::Key_Up, u"果汁"}, {Qt::Key_Up, u"饮料"},
                 {Qt::Key_Up, u"食品"},     {Qt::Key_Down, u"饮料"}, {Qt::Key_Down, u"果汁"}};
    for (const auto &step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(dropDown->tree()->currentName(), QString::fromUtf16(step.current));
    }
    // Moving with the keys does not take a class: only Return does.
    EXPECT_EQ(chosen.count(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dropDown->isPanelShown());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(dropDown->lineEdit()->text(), u"果汁"_s);
}

TEST_F(ClassTreeTest, TypingInAnEditableDropDownFindsWithoutTaking)
{
    addSampleClasses();
    ClassDropDown dropDown(GoodsClassTree::fields());
    GoodsClassTree::load(*dropDown.tree());
    // setChosenKey sets the class and the text in the field without a click.
    ASSERT_TRUE(dropDown.setChosenKey(5));
    EXPECT_EQ(dropDown.lineEdit()->text(), u"饮料"_s);

    // While editable, typing "gz" finds 果汁 by short code and makes it current in the tree, but
    // chosenKey stays 5 until a class is taken.
    dropDown.setEditable(true);
    dropDown.lineEdit()->clear();
    QTest::keyClicks(dropDown.lineEdit(), u"gz"_s);
    EXPECT_EQ(dropDown.tree()->currentName(), u"果汁"_s);
    EXPECT_EQ(dropDown.chosenKey(), 5); // nothing taken yet

    // Read-only, typing does nothing.
    dropDown.setEditable(false);
    QTest::keyClicks(dropDown.lineEdit(), u"ls"_s);
    EXPECT_EQ(dropDown.tree()->currentName(), u"果汁"_s);
}

// ---- Screenshots ----------------------------------------------------------------------

TEST_F(ClassTreeTest, Screenshots)
{
    addSampleClasses();
    ClassTree tree(GoodsClassTree::fields());
    tree.resize(240, 260);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    GoodsClassTree::load(tree);
    tree.expandAll();
    tree.selectKey(6);
    saveScreenshot(tree, u"classtree_selected"_s);

    QWidget host;
    host.resize(380, 400);
    auto *label = new QLabel(u"所属类别："_s, &host);
    label->setGeometry(10, 22, 80, 20);
    auto *dropDown = new ClassDropDown(GoodsClassTree::fields(), {}, &host);
    dropDown->setGeometry(90, 20, 220, 24);
    // Created without a parent. addPanelButton places it on the drop-down's panel beside its own
    // buttons.
    auto *operate = new QPushButton(u"操作"_s);
    operate->setObjectName(u"btnOperate"_s);
    dropDown->addPanelButton(operate);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    GoodsClassTree::load(*dropDown->tree());
    dropDown->setChosenKey(5);
    dropDown->showPanel();
    dropDown->tree()->expandAll();
    dropDown->tree()->selectKey(11);
    QApplication::processEvents();

    // The popup is a window of its own: draw it over the form where it stands.
    QPixmap picture = host.grab();
    {
        QPainter painter(&picture);
        painter.drawPixmap(host.mapFromGlobal(dropDown->panel()->pos()), dropDown->panel()->grab());
    }
    QLabel shot;
    shot.setPixmap(picture);
    shot.resize(picture.size());
    saveScreenshot(shot, u"classtree_dropdown"_s);
}

} // namespace
