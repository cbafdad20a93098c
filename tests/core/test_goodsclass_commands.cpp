/*
 * Tests the goods-class commands of GoodsClass (create, delete, move) against the class table of
 * an account set. The fixture writes class and goods rows straight by SQL, each in its own
 * committed transaction. It reads back a class's code, a goods' class code, or the whole tree as
 * "name key parent" lines. expectSoundTable checks the table's rules after each command that
 * changes something. Refused commands and failed moves are checked by comparing a full dump of the
 * account set taken before and after. ClassMoveTest seeds three top classes with one child each
 * and one goods; its sibling test rebuilds that seed between cases.
 */
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/goodsclass.h"

#include <QSet>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;
using GoodsClass::MovePosition;

namespace {

class ClassCommandsTest : public AccountSetTest
{
protected:
    // A class row with its codes as given (gc_cid = key).
    static void addClass(int key, int parentKey, const QString &name, const QString &code)
    {
        // The code is stored exactly as given, not derived from the parent, so a test can lay out
        // any tree; gc_cid takes the key, as createClass also gives it (key and gc_cid 21 below).
        Db::Tx tx;
        Db::execSql(u"insert into jxc_goodsclass (gc_name, gc_pid, gc_key, gc_sn, gc_jm, gc_cid) "
                    u"values (?, ?, ?, ?, '', ?)"_s,
                    {name, parentKey, key, code, key});
        tx.commit();
    }

    static void addGoods(const QString &sn, const QString &classCode)
    {
        Db::Tx tx;
        // Goods point at their class by code (gc_sn), not by key, so any recoding of a class must
        // rewrite these rows too; gc_cid and the two numeric columns are left at 0.
        Db::execSql(u"insert into jxc_goods (g_sn, g_name, gc_sn, gc_cid, g_jy, g_kc) "
                    u"values (?, ?, ?, 0, 0, 0)"_s,
                    {sn, u"商品"_s + sn, classCode});
        tx.commit();
    }

    static QString code(const QString &name)
    {
        return Db::getSqlValue(u"select gc_sn from jxc_goodsclass where gc_name=?"_s, {name});
    }

    static QString goodsClass(const QString &sn)
    {
        return Db::getSqlValue(u"select gc_sn from jxc_goods where g_sn=?"_s, {sn});
    }

    // Each class as "name key parent-name", in key order: what the tree shows.
    static QStringList shape()
    {
        QStringList lines;
        // The left join keeps the root, whose parent key 0 names no row, and coalesce prints it as
        // "-"; a child of 丙 reads e.g. "甲 3 丙".
        for (const Db::Row &row : Db::openQuerySelect(
                 u"select c.gc_name, c.gc_key, coalesce(p.gc_name, '-') as parent "
                 u"from jxc_goodsclass c left join jxc_goodsclass p on p.gc_key=c.gc_pid "
                 u"order by c.gc_key"_s))
            lines << row.text(u"gc_name"_s) + u' ' + row.text(u"gc_key"_s) + u' '
                         + row.text(u"parent"_s);
        return lines;
    }

    // What every command must leave: unique keys, every parent key naming a
    // class (the root's 0 aside), every code its parent's plus three digits
    // (four at the top), every goods' class code naming a class.
    static void expectSoundTable(const char *what)
    {
        // Labels every failure below with the command just run, since several tests call this more
        // than once.
        SCOPED_TRACE(what);
        const Db::Rows rows = Db::openQuerySelect(
            u"select gc_key, gc_pid, gc_sn, gc_name from jxc_goodsclass"_s);
        QSet<qint64> keys;
        QHash<qint64, QString> codes;
        for (const Db::Row &row : rows) {
            // Checked before inserting, so a second row with the same key fails here with the key
            // printed.
            EXPECT_FALSE(keys.contains(row.integer(u"gc_key"_s))) << "key " << row.integer(u"gc_key"_s);
            keys.insert(row.integer(u"gc_key"_s));
            codes.insert(row.integer(u"gc_key"_s), row.text(u"gc_sn"_s));
        }
        for (const Db::Row &row : rows) {
            const qint64 parent = row.integer(u"gc_pid"_s);
            const QString own = row.text(u"gc_sn"_s);
            // Parent key 0 marks the root, whose code must be empty.
            if (parent == 0) {
                EXPECT_EQ(own, QString());
                continue;
            }
            // ASSERT stops this check at once, since codes.value of a missing parent would give an
            // empty code and a misleading length error.
            ASSERT_TRUE(keys.contains(parent)) << row.text(u"gc_name"_s).toStdString();
            const QString parentCode = codes.value(parent);
            // Example: under 默认类别 (code "1000") a child needs 7 characters, "1000xxx"; under the
            // root (empty code) it needs 4.
            EXPECT_EQ(own.size(), parentCode.size() + (parentCode.isEmpty() ? 4 : 3))
                << row.text(u"gc_name"_s).toStdString();
            EXPECT_TRUE(own.startsWith(parentCode)) << row.text(u"gc_name"_s).toStdString();
        }
        // Every goods except g_sn '00000000' must carry a code some class holds; count(*) comes
        // back as text, hence "0".
        EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_goods g where g.g_sn<>'00000000' and "
                                  u"not exists (select 1 from jxc_goodsclass c where c.gc_sn=g.gc_sn)"_s),
                  u"0"_s);
    }
};

// ---- Create ----------------------------------------------------------------------

TEST_F(ClassCommandsTest, CreateGivesKeysAndCodes)
{
    // Largest key 9: the next is 10; then codes under the default class.
    addClass(9, 1, u"九"_s, u"1001"_s);
    // The root already holds 1000 (default class) and 1001 (九), so the new class gets the next top
    // code 1002.
    GoodsClass::Created made = GoodsClass::createClass(GoodsClass::rootKey);
    EXPECT_EQ(made.refusal, QString());
    EXPECT_EQ(made.added.key, 10);
    EXPECT_EQ(Db::getSqlValue(u"select gc_sn||' '||gc_cid||' '||gc_name||' '||gc_jm "
                              u"from jxc_goodsclass where id=?"_s,
                              {made.added.id}),
              u"1002 10 新类别 XLB"_s);

    // Two children of the default class: its code plus 100, then plus 101, ordered by key.
    EXPECT_EQ(GoodsClass::createClass(2).refusal, QString());
    EXPECT_EQ(GoodsClass::createClass(2).refusal, QString());
    EXPECT_EQ(Db::getSqlValue(u"select group_concat(gc_sn, ' ') from (select gc_sn from "
                              u"jxc_goodsclass where gc_pid=2 order by gc_key)"_s),
              u"1000100 1000101"_s);

    // Largest key 19: 20 is passed over, key and gc_cid 21.
    addClass(19, 1, u"十九"_s, u"1003"_s);
    // The parent here is 十九 (key 19).
    made = GoodsClass::createClass(19);
    EXPECT_EQ(made.added.key, 21);
    EXPECT_EQ(Db::getSqlValue(u"select gc_cid from jxc_goodsclass where id=?"_s, {made.added.id}),
              u"21"_s);
    EXPECT_FALSE(Db::exists(u"select 1 from jxc_goodsclass where gc_key=20"_s));
    expectSoundTable("after creating");
}

TEST_F(ClassCommandsTest, CreateStopsAtTheBottomLevel)
{
    // A chain of codes 7, 10 and 13 characters long; the child made under it reaches 16.
    addClass(3, 2, u"二"_s, u"1000100"_s);
    addClass(4, 3, u"三"_s, u"1000100100"_s);
    addClass(5, 4, u"四"_s, u"1000100100100"_s);
    const GoodsClass::Created fifth = GoodsClass::createClass(5);
    EXPECT_EQ(fifth.refusal, QString());
    const QString fifthCode =
        Db::getSqlValue(u"select gc_sn from jxc_goodsclass where id=?"_s, {fifth.added.id});
    EXPECT_EQ(fifthCode, u"1000100100100100"_s);

    const QString before = TestDb::dump(Db::accountSet());
    // A child of the 16-character class would need 19 characters, so createClass refuses, returns
    // id 0 and writes nothing.
    const GoodsClass::Created refused = GoodsClass::createClass(fifth.added.key);
    EXPECT_EQ(refused.refusal, u"该类别层数已到底层，不能添加下级类别！"_s);
    EXPECT_EQ(refused.added.id, 0);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

// ---- Delete ----------------------------------------------------------------------

TEST_F(ClassCommandsTest, DeleteChecksGoodsOfTheWholeSubtreeAndTheBuiltInClasses)
{
    // Goods sit only in 零食 (4), so 食品 (3) and the root hold them through their subtrees, while 饮料
    // (5) has two levels of empty subclasses.
    addClass(3, 1, u"食品"_s, u"1001"_s);
    addClass(4, 3, u"零食"_s, u"1001100"_s);
    addClass(5, 1, u"饮料"_s, u"1002"_s);
    addClass(6, 5, u"果汁"_s, u"1002100"_s);
    addClass(7, 6, u"橙汁"_s, u"1002100100"_s);
    addGoods(u"30000001"_s, u"1001100"_s);

    using V = GoodsClass::DeleteCheck::Verdict;
    struct Case
    {
        int key;
        V verdict;
        QString text;
    };
    const Case cases[] = {
        {3, V::Refused, u"该类别下有商品信息，不能删除！"_s}, // goods in a subclass
        {4, V::Refused, u"该类别下有商品信息，不能删除！"_s},
        {1, V::Refused, u"该类别下有商品信息，不能删除！"_s}, // the root holds every goods
        {2, V::Silent, {}},
        {5, V::Ask, u"您确定要删除当前类别吗?"_s},
        {99, V::Refused, u"该类别已被删除！"_s},
    };
    // checkDeleteClass only reports; the command calls below must give the same verdicts.
    for (const Case &c : cases) {
        const GoodsClass::DeleteCheck check = GoodsClass::checkDeleteClass(c.key);
        EXPECT_EQ(check.verdict, c.verdict) << c.key;
        EXPECT_EQ(check.text, c.text) << c.key;
    }

    // Refused inside the command too: nothing goes.
    const QString before = TestDb::dump(Db::accountSet());
    // Refused and Silent verdicts both leave the dump unchanged.
    EXPECT_EQ(GoodsClass::deleteClassCommand(3).verdict, V::Refused);
    EXPECT_EQ(GoodsClass::deleteClassCommand(2).verdict, V::Silent);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);

    // A class with only empty subclasses goes with them.
    EXPECT_EQ(GoodsClass::deleteClassCommand(5).verdict, V::Ask);
    // The Ask verdict is returned and the whole subtree 5, 6, 7 is deleted with it.
    EXPECT_FALSE(Db::exists(u"select 1 from jxc_goodsclass where gc_key in (5, 6, 7)"_s));
    expectSoundTable("after deleting");
}

TEST_F(ClassCommandsTest, DeleteStopsSilentlyForASubtreeHoldingTheDefaultClass)
{
    addClass(3, 1, u"食品"_s, u"1001"_s);
    // Once the default class is inside 食品's subtree, deleting 食品 stops without a message and all
    // three rows (root, default, 食品) stay.
    ASSERT_EQ(GoodsClass::moveClass(2, 3, MovePosition::Below), QString());
    EXPECT_EQ(GoodsClass::checkDeleteClass(3).verdict, GoodsClass::DeleteCheck::Verdict::Silent);
    EXPECT_EQ(GoodsClass::deleteClassCommand(3).verdict,
              GoodsClass::DeleteCheck::Verdict::Silent);
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_goodsclass"_s), u"3"_s);
}

// ---- Move: keys --------------------------------------------------------------------

// Top classes keyed 3, 4 and 5 (after the default class 2), each with a child
// keyed outside 3..5.
class ClassMoveTest : public ClassCommandsTest
{
protected:
    // Base SetUp runs first so the root and default class exist before the seeds are added beneath
    // them.
    void SetUp() override
    {
        ClassCommandsTest::SetUp();
        addClass(3, 1, u"甲"_s, u"1001"_s);
        addClass(4, 1, u"乙"_s, u"1002"_s);
        addClass(5, 1, u"丙"_s, u"1003"_s);
        addClass(6, 3, u"甲子"_s, u"1001100"_s);
        addClass(7, 4, u"乙子"_s, u"1002100"_s);
        addClass(8, 5, u"丙子"_s, u"1003100"_s);
        // One goods in 甲子, so moves of 甲 must carry its code along.
        addGoods(u"10010001"_s, u"1001100"_s);
    }
};

TEST_F(ClassMoveTest, SiblingMovesRenumberTheKeysBetweenAndChildrenFollow)
{
    // Root and default class keep keys 1 and 2, and children keep 6..8 in every case, only their
    // parent names following the moved class.
    const QStringList fixed = {u"所有类别 1 -"_s, u"默认类别 2 所有类别"_s};
    const QStringList children = {u"甲子 6 甲"_s, u"乙子 7 乙"_s, u"丙子 8 丙"_s};
    struct Case
    {
        const char *what;
        int moved;
        int destination;
        MovePosition position;
        QStringList expected; // keys 3..5 in order
    };
    // A class moved to a later key takes that key and the keys in between shift down by one ("3
    // after 5": 乙 3, 丙 4, 甲 5); moved earlier, they shift up.
    const Case cases[] = {
        {"3 after 5", 3, 5, MovePosition::After, {u"乙 3 所有类别"_s, u"丙 4 所有类别"_s, u"甲 5 所有类别"_s}},
        {"3 before 5", 3, 5, MovePosition::Before, {u"乙 3 所有类别"_s, u"甲 4 所有类别"_s, u"丙 5 所有类别"_s}},
        {"5 before 3", 5, 3, MovePosition::Before, {u"丙 3 所有类别"_s, u"甲 4 所有类别"_s, u"乙 5 所有类别"_s}},
        {"5 after 3", 5, 3, MovePosition::After, {u"甲 3 所有类别"_s, u"丙 4 所有类别"_s, u"乙 5 所有类别"_s}},
        {"4 after 3 (already there)", 4, 3, MovePosition::After, {u"甲 3 所有类别"_s, u"乙 4 所有类别"_s, u"丙 5 所有类别"_s}},
    };
    const QString start = TestDb::dump(Db::accountSet());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GoodsClass::moveClass(c.moved, c.destination, c.position), QString());
        // shape is ordered by key, so the expected list is fixed, then keys 3..5, then the
        // children.
        EXPECT_EQ(shape(), fixed + c.expected + children);
        // Codes of top classes moved among top classes stay.
        EXPECT_EQ(code(u"甲"_s), u"1001"_s);
        expectSoundTable(c.what);
        // Back to the start for the next case.
        Db::Tx tx;
        Db::execSql(u"delete from jxc_goodsclass"_s);
        for (const auto &[key, parent, name, sn] :
             std::initializer_list<std::tuple<int, int, QString, QString>>{
                 {1, 0, u"所有类别"_s, u""_s}, {2, 1, u"默认类别"_s, u"1000"_s}, {3, 1, u"甲"_s, u"1001"_s},
                 {4, 1, u"乙"_s, u"1002"_s}, {5, 1, u"丙"_s, u"1003"_s}, {6, 3, u"甲子"_s, u"1001100"_s},
                 {7, 4, u"乙子"_s, u"1002100"_s}, {8, 5, u"丙子"_s, u"1003100"_s}})
            Db::execSql(u"insert into jxc_goodsclass (gc_name, gc_pid, gc_key, gc_sn, gc_jm, gc_cid) "
                        u"values (?, ?, ?, ?, '', ?)"_s,
                        {name, parent, key, sn, key == 1 ? 0 : key});
        tx.commit();
    }
}

TEST_F(ClassMoveTest, MovesOnAShuffledTreeKeepEveryParentLink)
{
    // 甲 (3) below 丙 (5) keeps its key 3; later sibling moves then cross
    // keys that no longer follow the tree's order.
    ASSERT_EQ(GoodsClass::moveClass(3, 5, MovePosition::Below), QString());
    // 丙子 already holds 1003100 under 丙, so 甲 takes the next code 1003101 and its child and goods
    // follow with 100 appended.
    EXPECT_EQ(code(u"甲"_s), u"1003101"_s);
    EXPECT_EQ(code(u"甲子"_s), u"1003101100"_s);
    EXPECT_EQ(goodsClass(u"10010001"_s), u"1003101100"_s);
    expectSoundTable("below");

    // 乙 (4) after 丙子 (8): becomes 丙's child; keys 5..8 move down.
    ASSERT_EQ(GoodsClass::moveClass(4, 8, MovePosition::After), QString());
    // 乙 takes key 8 and keys 5..8 move down by one (丙 5→4, 甲子 6→5, 乙子 7→6, 丙子 8→7), yet every
    // parent link still names the same class.
    EXPECT_EQ(shape(), (QStringList{u"所有类别 1 -"_s, u"默认类别 2 所有类别"_s, u"甲 3 丙"_s,
                                    u"丙 4 所有类别"_s, u"甲子 5 甲"_s, u"乙子 6 乙"_s,
                                    u"丙子 7 丙"_s, u"乙 8 丙"_s}));
    // Third child of 丙 after 1003100 and 1003101.
    EXPECT_EQ(code(u"乙"_s), u"1003102"_s);
    EXPECT_EQ(code(u"乙子"_s), u"1003102100"_s);
    expectSoundTable("after");

    // 丙 (4) before 默认类别 (2): keys 2..3 move up.
    ASSERT_EQ(GoodsClass::moveClass(4, 2, MovePosition::Before), QString());
    // 丙 takes key 2 and keys 2..3 move up: 默认类别 to 3, 甲 to 4.
    EXPECT_EQ(shape(), (QStringList{u"所有类别 1 -"_s, u"丙 2 所有类别"_s, u"默认类别 3 所有类别"_s,
                                    u"甲 4 丙"_s, u"甲子 5 甲"_s, u"乙子 6 乙"_s,
                                    u"丙子 7 丙"_s, u"乙 8 丙"_s}));
    expectSoundTable("before");
    // The default class keeps its gc_cid through every move.
    EXPECT_EQ(Db::getSqlValue(u"select gc_name from jxc_goodsclass where gc_cid=2"_s), u"默认类别"_s);
}

// ---- Move: levels and codes ----------------------------------------------------------

TEST_F(ClassCommandsTest, MovingBelowAnotherClassRecodesTheSubtreeAndItsGoods)
{
    addClass(3, 1, u"食品"_s, u"1001"_s);
    addClass(4, 3, u"零食"_s, u"1001100"_s);
    addGoods(u"10010001"_s, u"1001"_s);
    addGoods(u"10010002"_s, u"1001100"_s);
    // 食品 becomes the first child of the default class, 1000 + 100, and both goods are recoded with
    // their classes.
    EXPECT_EQ(GoodsClass::moveClass(3, 2, MovePosition::Below), QString());
    EXPECT_EQ(code(u"食品"_s), u"1000100"_s);
    EXPECT_EQ(code(u"零食"_s), u"1000100100"_s);
    EXPECT_EQ(goodsClass(u"10010001"_s), u"1000100"_s);
    EXPECT_EQ(goodsClass(u"10010002"_s), u"1000100100"_s);
    expectSoundTable("below the default class");

    // A third-level class below the root: the next four-digit code.
    addClass(5, 1, u"饮料"_s, u"1001"_s);
    // 饮料 now holds 1001, the first code freed by 食品, so 零食 gets 1002.
    EXPECT_EQ(GoodsClass::moveClass(4, 1, MovePosition::Below), QString());
    EXPECT_EQ(code(u"零食"_s), u"1002"_s);
    EXPECT_EQ(goodsClass(u"10010002"_s), u"1002"_s);
    expectSoundTable("below the root");

    // Beside a class of another level: the code of the new parent's level.
    EXPECT_EQ(GoodsClass::moveClass(5, 3, MovePosition::After), QString());
    EXPECT_EQ(code(u"饮料"_s), u"1000101"_s);
    expectSoundTable("beside");
}

TEST_F(ClassCommandsTest, RefusedMovesChangeNothing)
{
    addClass(3, 1, u"食品"_s, u"1001"_s);
    addClass(4, 3, u"零食"_s, u"1001100"_s);
    addClass(5, 4, u"薯片"_s, u"1001100100"_s);
    addClass(6, 5, u"原味"_s, u"1001100100100"_s);
    addClass(7, 6, u"小包"_s, u"1001100100100100"_s);
    addClass(8, 1, u"饮料"_s, u"1002"_s);
    addClass(9, 8, u"果汁"_s, u"1002100"_s);
    addClass(10, 9, u"橙汁"_s, u"1002100100"_s);
    addClass(11, 10, u"鲜橙"_s, u"1002100100100"_s);
    addClass(12, 1, u"日用"_s, u"1003"_s);
    addClass(13, 12, u"纸品"_s, u"1003100"_s);

    struct Case
    {
        int moved;
        int destination;
        MovePosition position;
        QString refusal;
    };
    // Each case is refused with its own message and must leave the dump as it was; the last three
    // cases come from the 16-character code limit.
    const Case cases[] = {
        {3, 3, MovePosition::Below, u"移动的类别不能与目标类别相同，请选择其他类别！"_s},
        {3, 1, MovePosition::After, u"当前类别是最高级类别，不能出现同级别的类别！"_s},
        {3, 1, MovePosition::Before, u"当前类别是最高级类别，不能出现同级别的类别！"_s},
        {3, 5, MovePosition::Below, u"不能将类别移动到它自己的下级类别中！"_s},
        {4, 6, MovePosition::After, u"不能将类别移动到它自己的下级类别中！"_s},
        // 4 + 13 > 15 below a 13-character code
        {12, 11, MovePosition::Below, u"类别‘日用’ 层数移动之后超过底层，不能移动到下级类别！"_s},
        // below a 10-character code: a subtree code of 7 passes 15
        {12, 10, MovePosition::Below, u"类别‘纸品’ 层数移动之后超过底层，不能移动到下级类别！"_s},
        // a top class whose subtree reaches 16 beside a third-level class: 13 + 6 passes 16
        {3, 10, MovePosition::After, u"类别‘原味’ 层数移动之后超过底层，不能移动！"_s},
    };
    const QString before = TestDb::dump(Db::accountSet());
    for (const Case &c : cases) {
        EXPECT_EQ(GoodsClass::moveClass(c.moved, c.destination, c.position), c.refusal)
            << c.moved << " to " << c.destination;
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    }
    // A childless top class fits below a 10-character code (4 + 10 = 14).
    addClass(14, 1, u"杂项"_s, u"1004"_s);
    // 鲜橙 already holds 1002100100100 under 橙汁, so 杂项 gets the next code, ending 101.
    EXPECT_EQ(GoodsClass::moveClass(14, 10, MovePosition::Below), QString());
    EXPECT_EQ(code(u"杂项"_s), u"1002100100101"_s);
    expectSoundTable("fits");
    // An unknown moved key throws DbError rather than returning a refusal.
    EXPECT_THROW(GoodsClass::moveClass(99, 3, MovePosition::Below), DbError);
}

TEST_F(ClassMoveTest, AFailedMoveLeavesTheTableAsItWas)
{
    const QString before = TestDb::dump(Db::accountSet());
    for (const MovePosition position : {MovePosition::After, MovePosition::Below}) {
        // A fresh counter for each position; the hook throws on the second write, part way through
        // the move.
        int writes = 0;
        Db::setWriteHook([&writes](const QString &) {
            if (++writes == 2)
                throw std::runtime_error("disk full");
        });
        // The dump matching afterwards shows that the move's writes roll back together when one
        // fails.
        EXPECT_ANY_THROW(GoodsClass::moveClass(3, 8, position));
        // The hook is cleared so the dump and the next loop run write without it.
        Db::setWriteHook({});
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    }
}

} // namespace
