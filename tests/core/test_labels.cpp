/*
 * Tests the label queue and label printing: checkAdd validates a typed code and count before add
 * queues the goods in jxc_tm, and setCount and remove edit the queue. prepareLabels expands the
 * queue into one row per label in jxc_txm, replacing the previous print's rows inside one
 * transaction. The fixture goods cover shared, missing and escaped barcodes and a disabled goods.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "ledger/commands.h"
#include "services/labels.h"

#include <QStringList>

namespace {

using namespace Qt::StringLiterals;

// Goods A (690001) and B (690002); C and D share 690009; E has no barcode;
// F is disabled; "A-1" is a code typed with a dash, stored as typed;
// "X－1" is stored escaped.
class LabelsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // g_jy=1 marks F as disabled, and C and D share barcode 690009.
        run({u"insert into jxc_goods (g_sn,g_name,dw_name,gg_name,color_name,g_sj,g_sptm,g_jm,g_jy) values "
             "('A','铅笔','支','2B','黑',1.5,'690001','QB',0),"
             "('B','橡皮','块','大','白',2,'690002','XP',0),"
             "('C','红笔','支','','红',3,'690009','HB',0),"
             "('D','蓝笔','支','','蓝',3,'690009','LB',0),"
             "('E','纸','张','','',0.5,'','Z',0),"
             "('F','旧尺','把','','',4,'690006','JC',1),"
             "('A-1','夹子','个','','',1,'690007','JZ',0),"
             "('X－1','胶水','瓶','','',6,'690008','JS',0)"_s});
    }

    // Runs the statements in one transaction and commits them together.
    static void run(const QStringList &statements)
    {
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql);
        tx.commit();
    }

    // Passes false as the answer to the accumulate question, so queuing a goods twice fails the
    // assertion.
    static void queue(const QString &code, double count)
    {
        const Labels::AddCheck check = Labels::checkAdd(code, count);
        ASSERT_EQ(check.refusal, QString()) << code.toStdString();
        ASSERT_TRUE(Labels::add(check.goodsSN, count, false));
    }

    static QStringList column(const Db::Rows &rows, const QString &field)
    {
        QStringList out;
        for (const Db::Row &row : rows)
            out << row.text(field);
        return out;
    }

    // Reads the codes that the last print stored, in id order.
    static QStringList storedCodes()
    {
        return column(Db::openQuerySelect(u"select tm_code from jxc_txm order by id"_s), u"tm_code"_s);
    }
};

TEST_F(LabelsTest, EachLabelCarriesItsOwnGoodsInQueueOrder)
{
    queue(u"A"_s, 3);
    queue(u"B"_s, 2);
    const Db::Rows labels = Labels::prepareLabels();
    // 3 labels for A and 2 for B, with the queue order kept.
    EXPECT_EQ(column(labels, u"g_sn"_s), (QStringList{u"A"_s, u"A"_s, u"A"_s, u"B"_s, u"B"_s}));
    EXPECT_EQ(column(labels, u"tm_code"_s),
              (QStringList{u"690001"_s, u"690001"_s, u"690001"_s, u"690002"_s, u"690002"_s}));
    EXPECT_EQ(storedCodes(), column(labels, u"tm_code"_s));
    // The returned rows carry the ids of the stored rows.
    EXPECT_EQ(column(labels, u"id"_s), column(Db::openQuerySelect(u"select id from jxc_txm order by id"_s), u"id"_s));
    // Index 3 is the first B label, which carries B's own goods fields.
    const Db::Row b = labels.at(3);
    EXPECT_EQ(b.text(u"g_name"_s), u"橡皮"_s);
    EXPECT_EQ(b.text(u"dw_name"_s), u"块"_s);
    EXPECT_EQ(b.text(u"gg_name"_s), u"大"_s);
    EXPECT_EQ(b.text(u"color_name"_s), u"白"_s);
    EXPECT_EQ(b.number(u"g_sj"_s), 2);

    // A second print replaces the rows of the first.
    const Db::Rows again = Labels::prepareLabels();
    EXPECT_EQ(column(again, u"g_sn"_s), column(labels, u"g_sn"_s));
    EXPECT_EQ(storedCodes(), column(labels, u"tm_code"_s));
    // The queue stays.
    EXPECT_EQ(Labels::queue().count(), 2);
}

TEST_F(LabelsTest, SharedOrMissingBarcodesPrintOnlyTheQueuedGoods)
{
    struct Case { const char *name; QString code; double count; QStringList goods; QStringList codes; };
    const Case cases[] = {
        {"shared barcode", u"C"_s, 2, {u"C"_s, u"C"_s}, {u"690009"_s, u"690009"_s}},
        {"no barcode", u"E"_s, 1, {u"E"_s}, {u""_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the queue so that each case prints only its own goods.
        run({u"delete from jxc_tm"_s});
        queue(c.code, c.count);
        const Db::Rows labels = Labels::prepareLabels();
        // Queuing C prints only C, not D, which shares the barcode.
        EXPECT_EQ(column(labels, u"g_sn"_s), c.goods);
        EXPECT_EQ(column(labels, u"tm_code"_s), c.codes);
    }
}

TEST_F(LabelsTest, AQueuedGoodsAddsToItsCountOnlyWhenTheQuestionIsAnsweredYes)
{
    queue(u"A"_s, 3);
    const Labels::AddCheck check = Labels::checkAdd(u"A"_s, 2);
    ASSERT_TRUE(check.question.has_value());
    // The question appears only because A is already queued.
    EXPECT_EQ(*check.question, u"商品编号已经存在，是否累加条码数量？"_s);
    // Answering no leaves the count at 3 and returns false.
    EXPECT_FALSE(Labels::add(check.goodsSN, 2, false));
    EXPECT_EQ(Labels::queue().at(0).number(u"tm_sl"_s), 3);
    EXPECT_TRUE(Labels::add(check.goodsSN, 2, true));
    // Answering yes adds the 2 to the existing 3, and there is still one entry.
    EXPECT_EQ(Labels::queue().at(0).number(u"tm_sl"_s), 5);
    EXPECT_EQ(Labels::queue().count(), 1);
}

TEST_F(LabelsTest, AddFindsAnyGoodsByItsCodeAsTypedOrEscaped)
{
    struct Case { QString typed; double count; QString refusal; QString goods; };
    const Case cases[] = {
        {u"  "_s, 1, u"请输入商品编号！"_s, {}},
        {u"NOPE"_s, 1, u"系统中没有所查询的商品，请核对后输入！"_s, {}},
        {u"A"_s, 0, u"数量必须大于0！"_s, u"A"_s},
        {u"A"_s, -2, u"数量必须大于0！"_s, u"A"_s},
        {u" A-1 "_s, 1, {}, u"A-1"_s},       // stored as typed
        {u"X-1"_s, 1, {}, u"X－1"_s},         // stored escaped
        {u"a"_s, 1, {}, u"A"_s},              // codes compare without case
        {u"E"_s, 1, {}, u"E"_s},              // no barcode
        {u"F"_s, 1, {}, u"F"_s},              // disabled
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const Labels::AddCheck check = Labels::checkAdd(c.typed, c.count);
        EXPECT_EQ(check.refusal, c.refusal);
        if (!c.goods.isEmpty()) {
            EXPECT_EQ(check.goodsSN, c.goods);
        }
        // The queue is empty here, so no question arises.
        EXPECT_FALSE(check.question.has_value());
    }
    queue(u"A-1"_s, 1);
    EXPECT_EQ(column(Labels::queue(), u"g_sn"_s), QStringList{u"A-1"_s});
    // The run refuses what the check refuses.
    EXPECT_THROW(Labels::add(u"A"_s, 0, false), Ledger::Refusal);
    EXPECT_THROW(Labels::add(u"NOPE"_s, 1, false), Ledger::Refusal);
    EXPECT_EQ(Labels::queue().count(), 1);
}

TEST_F(LabelsTest, CountChangeRefusesZeroAndAGoneEntry)
{
    queue(u"A"_s, 3);
    const qint64 id = Labels::queue().at(0).integer(u"id"_s);
    EXPECT_EQ(Labels::checkCount(0), std::optional<QString>(u"数量必须大于0！"_s));
    // A refused setCount leaves the count at 3.
    EXPECT_THROW(Labels::setCount(id, 0), Ledger::Refusal);
    EXPECT_EQ(Labels::queue().at(0).number(u"tm_sl"_s), 3);
    Labels::setCount(id, 7);
    EXPECT_EQ(Labels::queue().at(0).number(u"tm_sl"_s), 7);
    // remove takes the goods code, not the entry id.
    Labels::remove(u"A"_s);
    EXPECT_TRUE(Labels::queue().isEmpty());
    // The id no longer exists, so setCount refuses it.
    EXPECT_THROW(Labels::setCount(id, 2), Ledger::Refusal);
}

TEST_F(LabelsTest, AnEntryWhoseGoodsIsGoneIsNeitherShownNorPrintedButKept)
{
    queue(u"A"_s, 1);
    queue(u"B"_s, 2);
    run({u"delete from jxc_goods where g_sn='A'"_s});
    // Deleting A's goods hides its entry from the queue and its labels from the print.
    EXPECT_EQ(column(Labels::queue(), u"g_sn"_s), QStringList{u"B"_s});
    EXPECT_EQ(column(Labels::prepareLabels(), u"g_sn"_s), (QStringList{u"B"_s, u"B"_s}));
    // Both queue rows are still stored.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_tm"_s), u"2"_s);
}

TEST_F(LabelsTest, TheGoodsOfferedAreEnabledWithABarcode)
{
    // E (no barcode) and F (disabled) are left out.
    EXPECT_EQ(column(Labels::offeredGoods(), u"g_sn"_s),
              (QStringList{u"A"_s, u"A-1"_s, u"B"_s, u"C"_s, u"D"_s, u"X－1"_s}));
}

TEST_F(LabelsTest, AFailedRefillLeavesTheLastPrintsLabels)
{
    queue(u"A"_s, 1);
    // The first print stores A's single label.
    Labels::prepareLabels();
    queue(u"B"_s, 3);
    const QString before = TestDb::dump(Db::accountSet());
    int inserts = 0;
    Db::setWriteHook([&](const QString &sql) {
        // The hook throws partway through refilling jxc_txm.
        if (sql.startsWith(u"insert into jxc_txm"_s) && ++inserts == 3)
            throw std::runtime_error("injected");
    });
    EXPECT_ANY_THROW(Labels::prepareLabels());
    Db::setWriteHook({});
    // The delete of the old rows rolls back with the failed inserts, so A's label from the first
    // print remains.
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    EXPECT_EQ(storedCodes(), QStringList{u"690001"_s});
}

} // namespace
