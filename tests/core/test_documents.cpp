/*
 * Tests the Documents service across the document kinds. It covers entering lines under a proposed
 * number per operator, saving them into a header, and the pending commands on a saved header:
 * deleting a line, changing the date, re-totalling and deleting the whole document. It also covers
 * review and cancel for trade kinds, numbers shared between operators, write failures injected at
 * each step, line size limits, and copying a receipt into a return. DocumentsTest builds on
 * LedgerTest with goods G1 and G2 and a second operator 张三. Its helpers read headers and lines
 * back as text, so each expectation is a plain string comparison.
 */
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "ledger/linelimits.h"
#include "ledger/commands.h"
#include "ledgerfixture.h"
#include "services/numbering.h"
#include "services/session.h"

#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

using Documents::LineInput;
using Documents::Pending;

// Sets only goods, quantity, price and book quantity. Every other LineInput field keeps its
// default, so callers set unit, factor, discount, cost, gift or amount themselves.
LineInput line(const QString &goods, double qty, double price = 0, double bookQty = 0)
{
    LineInput l;
    l.goods = goods;
    l.qty = qty;
    l.price = price;
    l.bookQty = bookQty;
    return l;
}

class DocumentsTest : public LedgerTest
{
protected:
    // The base SetUp runs first so the goods and the operator go into the fresh account set; tests
    // later depend on G1's unit 个 and G2's unit 只.
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 20);
        makeGoods(u"G2"_s, u"螺母"_s, u"只"_s, 8, 5);
        makeOperator(u"张三"_s, u"100001"_s);
    }

    // A text snapshot of the whole account set; two equal dumps show that a command between them
    // wrote nothing.
    QString dump() { return TestDb::dump(Db::accountSet()); }

    // The store's commands as another operator.
    template <typename F>
    auto as(const QString &name, F &&f)
    {
        // The current operator is swapped in the shared Session state, so every Documents call
        // inside f acts as that operator.
        const QString saved = Session::state().curOperatorName;
        Session::state().curOperatorName = name;
        struct Restore
        {
            QString name;
            // The destructor restores the saved name whether f returns or throws, so a refused
            // command does not leave later steps running as another operator.
            ~Restore() { Session::state().curOperatorName = name; }
        } restore{saved};
        return f();
    }

    // "column=value" of the header's columns, blank-separated; "" when the
    // header is gone.
    QString header(const QString &kind, qint64 id, const QStringList &columns)
    {
        // The columns are joined straight into the select against the kind's header table. An
        // empty result is how the tests prove a header was deleted.
        const Ledger::Kind &k = Ledger::kind(kind);
        const Db::Rows rows = Db::openQuerySelect(
            u"select %1 from %2 where id=?"_s.arg(columns.join(u','), k.header), {id});
        if (rows.isEmpty())
            return {};
        QStringList out;
        for (const QString &c : columns)
            out << c + u'=' + rows[0].text(c);
        return out.join(u' ');
    }

    // "number:goods:operator" of the kind's lines, in id order.
    QString lines(const QString &kind)
    {
        // Kinds that share a lines table are told apart by kindFlagColumn = kindFlagValue. Without
        // a flag column every row of the table is listed, in id order.
        const Ledger::Kind &k = Ledger::kind(kind);
        QStringList out;
        Db::Params params;
        QString own;
        if (!k.kindFlagColumn.isEmpty()) {
            own = u" where "_s + k.kindFlagColumn + u"=?"_s;
            params << k.kindFlagValue;
        }
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select gl_djh, g_sn, a_name from %1%2 order by id"_s.arg(k.lines, own), params))
            out << r.text(u"gl_djh"_s) + u':' + r.text(u"g_sn"_s) + u':' + r.text(u"a_name"_s);
        return out.join(u' ');
    }

    qint64 headerId(const QString &kind, const QString &number, const QString &who = {})
    {
        const Ledger::Kind &k = Ledger::kind(kind);
        // An empty operator becomes the LIKE pattern "%", which matches any a_name. "order by id
        // desc" picks the newest header when a reviewed document and a copy carry the same number.
        return value(u"select id from %1 where gl_djh=? and a_name like ? order by id desc limit 1"_s
                         .arg(k.header),
                     {number, who.isEmpty() ? u"%"_s : who})
            .toLongLong();
    }

    QString proposal(const QString &kind, const QString &date)
    {
        // Asks Numbering for the next free number of that date in the kind's header table; for a
        // new set on 2026-12-10 this is the kind followed by "26121010001".
        return Numbering::getNewDjNoForDate(Ledger::kind(kind).header, u"gl_djh"_s, kind, date);
    }

    Documents::HeaderInput headerInput(const QString &date, const QString &partner, double due,
                                       double paid, int settlement = 1)
    {
        // Settlement defaults to 1 and the note stays empty unless the caller sets it.
        Documents::HeaderInput h;
        h.date = date;
        h.partner = partner;
        h.due = due;
        h.paid = paid;
        h.settlement = settlement;
        return h;
    }
};

// ---- The life of a document, for every kind --------------------------------------

struct LifeCase
{
    // The kind code passed to every Documents and Ledger call.
    QString kind;
    QString partner;      // "" for PD
    QString otherPartner; // the date change dialog's choice
    QString sharing;      // the kind sharing the tables, "" for none
    QStringList totals;   // header columns that carry the totals
    QString saved;        // their values after the save (lines 2 × 10 and 3 × 5)
    QString retotalled;   // after the second line went
    QString saveLog;      // %1 the number
    // The log text after the document is deleted; %1 is the number at that moment, which is the
    // moved one for the first document.
    QString deleteLog;
};

TEST_F(DocumentsTest, EveryKindGoesFromEntryToSavedChangedAndDeleted)
{
    const LifeCase cases[] = {
        {u"CJ"_s, u"100001"_s, u"200001"_s, {}, {u"j_yfje"_s, u"j_sfje"_s}, u"j_yfje=35 j_sfje=35"_s,
         u"j_yfje=20 j_sfje=20"_s, u"增加未审核进货单%1，共2种商品"_s, u"删除采购进货单：%1"_s},
        {u"CT"_s, u"100001"_s, u"200001"_s, {}, {u"th_yfje"_s, u"th_sfje"_s},
         u"th_yfje=-35 th_sfje=-35"_s, u"th_yfje=-20 th_sfje=-20"_s,
         u"增加未审核退货单%1，共2种商品"_s, u"删除采购退货单：%1"_s},
        {u"XS"_s, u"100001"_s, u"300001"_s, {}, {u"ls_yfje"_s, u"ls_sfje"_s},
         u"ls_yfje=35 ls_sfje=35"_s, u"ls_yfje=20 ls_sfje=20"_s,
         u"增加未审核销售单%1，共2种商品"_s, u"删除商品销售单：%1"_s},
        {u"XT"_s, u"100001"_s, u"300001"_s, {}, {u"th_yfje"_s, u"th_sfje"_s},
         u"th_yfje=-35 th_sfje=-35"_s, u"th_yfje=-20 th_sfje=-20"_s,
         u"增加未审核顾客退货单%1，共2种商品"_s, u"删除顾客退货单：%1"_s},
        {u"LY"_s, u"100002"_s, u"100003"_s, u"LT"_s, {u"ly_zje"_s, u"ly_flag"_s},
         u"ly_zje=35 ly_flag=1"_s, u"ly_zje=20 ly_flag=1"_s,
         u"增加未审核部门领用单%1，共2种商品"_s, u"删除部门领用单：%1"_s},
        {u"LT"_s, u"100002"_s, u"100003"_s, u"LY"_s, {u"ly_zje"_s, u"ly_flag"_s},
         u"ly_zje=-35 ly_flag=-1"_s, u"ly_zje=-20 ly_flag=-1"_s,
         u"增加未审核部门退回单%1，共2种商品"_s, u"删除部门退回单：%1"_s},
        {u"SC"_s, u"100002"_s, u"100003"_s, u"ST"_s, {u"sc_yfje"_s, u"sc_sfje"_s, u"sc_flag"_s},
         u"sc_yfje=35 sc_sfje=35 sc_flag=1"_s, u"sc_yfje=20 sc_sfje=20 sc_flag=1"_s,
         u"增加未审核生产入库单%1，共2种商品"_s, u"删除生产入库单：%1"_s},
        {u"ST"_s, u"100002"_s, u"100003"_s, u"SC"_s, {u"sc_yfje"_s, u"sc_sfje"_s, u"sc_flag"_s},
         u"sc_yfje=-35 sc_sfje=-35 sc_flag=-1"_s, u"sc_yfje=-20 sc_sfje=-20 sc_flag=-1"_s,
         u"增加次品返工商品%1，共2种商品"_s, u"删除生产退库单：%1"_s},
        // Stock taking counts 2 and 3 against book quantities 1 and 4.
        {u"PD"_s, {}, {}, {}, {u"pd_sl"_s, u"kc_sl"_s}, u"pd_sl=5 kc_sl=5"_s,
         u"pd_sl=2 kc_sl=1"_s, u"增加库存盘点单%1，共2种商品"_s, u"删除库存盘点单：%1"_s},
    };
    for (const LifeCase &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // TEST_F gives only one fresh set per test, so each case tears down and rebuilds it to
        // start from an empty account set.
        TearDown();
        SetUp();
        makeSupplier(u"200001"_s, u"五金厂"_s);
        makeCustomer(u"300001"_s, u"张记"_s);
        const Ledger::Kind &k = Ledger::kind(c.kind);
        const QList<LineInput> entered = {line(u"G1"_s, 2, 10, 1), line(u"G2"_s, 3, 5, 4)};

        // The kind sharing the tables keeps its own document throughout.
        QString sharingRows;
        if (!c.sharing.isEmpty()) {
            // The sharing kind's document gets one G2 line, 7 × 2. Its lines are kept as text and
            // compared at the end, proving this kind's commands never touched them.
            makeDocument({c.sharing, u"2026-12-10"_s, c.partner, {{u"G2"_s, 7, 2}}});
            sharingRows = lines(c.sharing);
        }

        // Entered: two lines under the proposed number, nothing else.
        const QString number = proposal(c.kind, u"2026-12-10"_s);
        // Asserted rather than expected, because every later number in the case is derived from
        // this one.
        ASSERT_EQ(number, c.kind + u"26121010001"_s);
        const Documents::Added added =
            Documents::addEntryLines(c.kind, number, u"2026-12-10"_s, entered);
        EXPECT_EQ(added.number, number);
        ASSERT_EQ(added.lineIds.size(), 2);
        EXPECT_EQ(Documents::entryLines(c.kind, number).count(), 2);
        // Entry lines alone create no header; the count is 1 only because of the sharing kind's
        // document in the shared header table.
        EXPECT_EQ(value(u"select count(*) from "_s + k.header), c.sharing.isEmpty() ? u"0"_s : u"1"_s);

        // Saved: the header as the window shows it, with the kind's sign.
        const Documents::Saved saved = Documents::saveDocument(
            c.kind, number, headerInput(u"2026-12-10"_s, c.partner, 35, 35),
            false);
        EXPECT_EQ(saved.number, number);
        EXPECT_EQ(saved.lines, 2);
        // A new header is unreviewed (status 0), has an empty checker and belongs to the fixture's
        // operator admin; the partner column is checked only for kinds that have one.
        QStringList common{u"gl_djh"_s, k.dateColumn, k.statusColumn, k.checkerColumn, u"a_name"_s};
        if (!c.partner.isEmpty())
            common << k.partnerColumn;
        EXPECT_EQ(header(c.kind, saved.headerId, common),
                  u"gl_djh=%1 %2=2026-12-10 %3=0 %4= a_name=admin"_s.arg(number, k.dateColumn,
                                                                        k.statusColumn,
                                                                        k.checkerColumn)
                      + (c.partner.isEmpty() ? QString() : u" "_s + k.partnerColumn + u'=' + c.partner));
        EXPECT_EQ(header(c.kind, saved.headerId, c.totals), c.saved);
        // With the fourth argument false the save writes the kind's save log; the call at 447
        // passes true and expects no log.
        EXPECT_EQ(logNotes().last(), c.saveLog.arg(number));

        // A pending line goes: the header is re-totalled.
        EXPECT_FALSE(Documents::isLastPendingLine(c.kind, saved.headerId, added.lineIds[1]));
        // KeepDocument matters only for the last line. With two lines the second is deleted and
        // the header is re-totalled from what remains.
        Pending p = Documents::deletePendingLine(c.kind, saved.headerId, added.lineIds[1],
                                                 Documents::LastLine::KeepDocument);
        EXPECT_EQ(p.status, Pending::Status::Done);
        EXPECT_FALSE(p.headerDeleted);
        EXPECT_EQ(header(c.kind, saved.headerId, c.totals), c.retotalled);
        EXPECT_EQ(lines(c.kind), number + u":G1:admin"_s);

        // Another day: a number of that day, the lines follow.
        Documents::HeaderChange change;
        change.date = u"2026-12-11"_s;
        change.partner = c.otherPartner;
        // The padded note is expected back trimmed at 336.
        change.note = u" 改期 "_s;
        p = Documents::changePendingHeader(c.kind, saved.headerId, change);
        // Moving to 2026-12-11 gives that day's first number; the remaining line follows it at
        // 340.
        const QString moved = c.kind + u"26121110001"_s;
        EXPECT_EQ(p.number, moved);
        QStringList changed{u"gl_djh"_s, k.dateColumn, k.noteColumn};
        if (!c.partner.isEmpty())
            changed << k.partnerColumn;
        EXPECT_EQ(header(c.kind, saved.headerId, changed),
                  u"gl_djh=%1 %2=2026-12-11 %3=改期"_s.arg(moved, k.dateColumn, k.noteColumn)
                      + (c.partner.isEmpty() ? QString()
                                             : u" "_s + k.partnerColumn + u'=' + c.otherPartner));
        EXPECT_EQ(lines(c.kind), moved + u":G1:admin"_s);

        // Purchases and sales: reviewed into both ledgers and cancelled back
        // out; the store leaves a reviewed document alone.
        if (k.family == Ledger::Family::Trade) {
            // Review must be allowed first. Ledger::Answers::allOf answers yes to every question
            // the check raised.
            const Ledger::Check check = Ledger::checkReview(c.kind, saved.headerId);
            ASSERT_FALSE(check.refused()) << check.refusal.toStdString();
            const Ledger::Outcome reviewed =
                Ledger::review(c.kind, saved.headerId, {{}, Ledger::Answers::allOf(check)});
            ASSERT_TRUE(reviewed.done());
            EXPECT_EQ(reviewed.number, moved);
            EXPECT_EQ(header(c.kind, saved.headerId, {k.statusColumn}), k.statusColumn + u"=1"_s);
            // Review posts the remaining G1 line to jxc_goodslist with the kind's ledger flag, and
            // one row to jxc_ysyfk.
            EXPECT_EQ(value(u"select group_concat(gl_flag||':'||g_sn) from jxc_goodslist "
                            "where gl_djh=?"_s, {moved}),
                      k.ledgerFlag + u":G1"_s);
            EXPECT_EQ(value(u"select count(*) from jxc_ysyfk where gl_djh=?"_s, {moved}), u"1"_s);
            // G1 has no opening row: its ledger holds only this document.
            EXPECT_EQ(goodsState(u"G1"_s).stock, k.movement == Ledger::Movement::Receipt
                              || k.movement == Ledger::Movement::IssueReturn
                          ? 2
                          : -2);
            // A reviewed document refuses pending commands; cancelling the review below removes
            // both ledger rows, sets the status back to 0 and brings stock back to 0.
            EXPECT_THROW(Documents::deletePendingLine(c.kind, saved.headerId, added.lineIds[0]),
                         Ledger::Refusal);

            const Ledger::Check cancel = Ledger::checkCancelReview(moved);
            ASSERT_FALSE(cancel.refused()) << cancel.refusal.toStdString();
            EXPECT_TRUE(Ledger::cancelReview(moved, Ledger::Answers::allOf(cancel)).done());
            EXPECT_EQ(header(c.kind, saved.headerId, {k.statusColumn}), k.statusColumn + u"=0"_s);
            EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=?"_s, {moved}), u"0"_s);
            EXPECT_EQ(value(u"select count(*) from jxc_ysyfk where gl_djh=?"_s, {moved}), u"0"_s);
            EXPECT_EQ(goodsState(u"G1"_s).stock, 0);
            EXPECT_EQ(logNotes().last(), k.cancelLog.arg(moved));
            EXPECT_EQ(lines(c.kind), moved + u":G1:admin"_s);
        }

        // The last line is the document: asked to keep the document, the
        // command deletes nothing; else the header goes with it, logged as
        // a deleted document.
        EXPECT_TRUE(Documents::isLastPendingLine(c.kind, saved.headerId, added.lineIds[0]));
        // Only lineIds[0] remains at this point, so it is the last line; lineIds[1] was deleted
        // earlier and is not the last of anything.
        EXPECT_FALSE(Documents::isLastPendingLine(c.kind, saved.headerId, added.lineIds[1]));
        const QStringList logBefore = logNotes();
        // KeepDocument on the last line sets documentKept and deletes nothing, not even a log
        // entry.
        p = Documents::deletePendingLine(c.kind, saved.headerId, added.lineIds[0],
                                         Documents::LastLine::KeepDocument);
        EXPECT_TRUE(p.documentKept);
        EXPECT_FALSE(p.headerDeleted);
        EXPECT_EQ(lines(c.kind), moved + u":G1:admin"_s);
        EXPECT_EQ(logNotes(), logBefore);
        // DeleteDocument removes the line and the header together and logs the kind's delete text
        // with the moved number.
        p = Documents::deletePendingLine(c.kind, saved.headerId, added.lineIds[0],
                                         Documents::LastLine::DeleteDocument);
        EXPECT_TRUE(p.headerDeleted);
        EXPECT_EQ(header(c.kind, saved.headerId, {u"gl_djh"_s}), QString());
        EXPECT_EQ(lines(c.kind), QString());
        EXPECT_EQ(logNotes().last(), k.deleteLog.arg(moved));
        EXPECT_FALSE(Documents::isLastPendingLine(c.kind, saved.headerId, added.lineIds[0]));

        // A second document, deleted whole with its log.
        const QString second = proposal(c.kind, u"2026-12-10"_s);
        // The same two entered lines are saved again, so both G1 and G2 appear under the second
        // number.
        const Documents::Added again =
            Documents::addEntryLines(c.kind, second, u"2026-12-10"_s, entered);
        const Documents::Saved secondSaved = Documents::saveDocument(
            c.kind, again.number, headerInput(u"2026-12-10"_s, c.partner, 35, 35));
        EXPECT_EQ(lines(c.kind), second + u":G1:admin "_s + second + u":G2:admin"_s);
        // Deleting the whole pending document removes the header and every line, logged with the
        // case's delete text.
        p = Documents::deletePendingDocument(c.kind, secondSaved.headerId);
        EXPECT_EQ(p.status, Pending::Status::Done);
        EXPECT_EQ(header(c.kind, secondSaved.headerId, {u"gl_djh"_s}), QString());
        EXPECT_EQ(lines(c.kind), QString());
        EXPECT_EQ(logNotes().last(), c.deleteLog.arg(second));

        if (!c.sharing.isEmpty()) {
            EXPECT_EQ(lines(c.sharing), sharingRows);
        }
    }
}

TEST_F(DocumentsTest, SaveRefusesAnEntryWithoutLinesAndChecksExtraColumns)
{
    // An XS number with no lines entered at all.
    const QString number = proposal(u"XS"_s, u"2026-12-10"_s);
    try {
        Documents::saveDocument(u"XS"_s, number, headerInput(u"2026-12-10"_s, u"100001"_s, 0, 0));
        ADD_FAILURE() << "no refusal";
    } catch (const Ledger::Refusal &r) {
        // A refusal carries the text the window shows.
        EXPECT_EQ(r.text(), u"单据中没有业务发生，不能保存！"_s);
    }
    // Another operator's lines are not this operator's entry.
    addLines(u"XS"_s, number, {{u"G1"_s, 1, 5}}, u"张三"_s);
    // 张三's line under the same number is not admin's entry, so the save is still refused as having
    // no lines.
    EXPECT_THROW(Documents::saveDocument(u"XS"_s, number,
                                         headerInput(u"2026-12-10"_s, u"100001"_s, 0, 0)),
                 Ledger::Refusal);
    // A refused save leaves no transaction open on the account set.
    EXPECT_FALSE(Db::Tx::isOpen(Db::accountSet()));

    const Documents::Added added = Documents::addEntryLines(u"XS"_s, number, u"2026-12-10"_s,
                                                            {line(u"G1"_s, 1, 5)});
    const QString entered = dump();
    Documents::HeaderInput h = headerInput(u"2026-12-10 09:30:00"_s, u"100001"_s, 5, 5);
    // An unknown column, the kind's status column and a_name are each rejected as extra columns.
    // The equal dump shows the save wrote nothing before failing.
    for (const QString &bad : {u"no_such_column"_s, u"ls_status"_s, u"a_name"_s}) {
        h.extra = {{bad, u"x"_s}};
        EXPECT_THROW(Documents::saveDocument(u"XS"_s, added.number, h), DbError) << bad.toStdString();
        EXPECT_EQ(dump(), entered);
    }
    h.extra.clear();
    // Month 13 fails as a database error and again writes nothing.
    h.date = u"2026-13-01"_s;
    EXPECT_THROW(Documents::saveDocument(u"XS"_s, added.number, h), DbError);
    EXPECT_EQ(dump(), entered);
    h.date = u"2026-12-10 09:30:00"_s;
    // A window's own columns, and one that replaces a default.
    h.extra = {{u"ls_zftype"_s, u"微信"_s}, {u"ls_qk"_s, 1}};
    h.note = u"  带空格  "_s;
    const Documents::Saved saved = Documents::saveDocument(u"XS"_s, added.number, h, true);
    EXPECT_EQ(header(u"XS"_s, saved.headerId,
                     {u"ls_xsrq"_s, u"ls_zftype"_s, u"ls_qk"_s, u"ls_yhje"_s, u"ls_note"_s}),
              u"ls_xsrq=2026-12-10 09:30:00 ls_zftype=微信 ls_qk=1 ls_yhje=0 ls_note=带空格"_s);
    // The review follows: the save itself logs nothing.
    EXPECT_EQ(logNotes(), QStringList());
}

TEST_F(DocumentsTest, EntryLinesCarryTheGoodsColumnsAndRoundedAmounts)
{
    // G1 gets a box unit worth 2 base units, and the session keeps 3 quantity decimals.
    addUnit(u"G1"_s, u"盒"_s, 2);
    Session::state().paramQtyDecimals = 3;
    LineInput box = line(u"G1"_s, 1.5, 3.333);
    box.unit = u"盒"_s;
    box.factor = 2;
    box.discount = 0.9;
    box.cost = 20.005;
    LineInput gift = line(u"G2"_s, 2);
    gift.gift = u"(赠品)"_s;
    const QString number = proposal(u"XS"_s, u"2026-12-10"_s);
    Documents::addEntryLines(u"XS"_s, number, u"2026-12-10"_s, {box, gift});

    // Only the current operator's entry lines under the number are returned, in the order checked
    // below.
    const Db::Rows rows = Documents::entryLines(u"XS"_s, number);
    ASSERT_EQ(rows.count(), 2);
    QStringList out;
    for (const Db::Row &r : rows) {
        QStringList fields{r.text(u"g_name"_s), r.text(u"dw_name"_s)};
        for (const QString &c : {u"ls_sl"_s, u"ls_zsl"_s, u"ls_dj"_s, u"ls_zje"_s, u"ls_zhje"_s,
                                 u"sj"_s, u"ls_cbj"_s, u"ls_zcb"_s, u"g_kc"_s})
            fields << Db::numberText(r.number(c));
        out << fields.join(u' ');
    }
    // 1.5 × 3.333 × 0.9 = 4.49955; cost 20.005 × 1.5 = 30.0075.
    EXPECT_EQ(out, (QStringList{u"螺丝 盒 1.5 3 3.333 4.5 4.5 2.9997 20.005 30.01 20"_s,
                                u"螺母(赠品) 只 2 2 0 0 0 0 0 0 5"_s}));
    // The total quantity adds the entered quantities, 1.5 + 2 = 3.5, not the base ones; the gift
    // adds nothing to due 4.5.
    const Documents::Totals t = Documents::entryTotals(u"XS"_s, number);
    EXPECT_EQ(t.lines, 2);
    EXPECT_DOUBLE_EQ(t.qty, 3.5);
    EXPECT_DOUBLE_EQ(t.due, 4.5);
}

// ---- Shared numbers ------------------------------------------------------------------

TEST_F(DocumentsTest, EntryBelongsToItsOperator)
{
    const QString n = u"CJ26121010001"_s;
    addLines(u"CJ"_s, n, {{u"G1"_s, 2, 10}}, u"admin"_s);
    addLines(u"CJ"_s, n, {{u"G2"_s, 3, 5}, {u"G2"_s, 1, 5}}, u"张三"_s);
    const QList<qint64> ids = lineIds(u"CJ"_s, n);

    // Each operator sees, totals and changes only his own lines.
    EXPECT_DOUBLE_EQ(Documents::entryTotals(u"CJ"_s, n).due, 20);
    EXPECT_EQ(Documents::entryLines(u"CJ"_s, n).count(), 1);
    EXPECT_DOUBLE_EQ(as(u"张三"_s, [&] { return Documents::entryTotals(u"CJ"_s, n).due; }), 20);
    // Changing another operator's line returns false instead of throwing.
    EXPECT_FALSE(Documents::deleteEntryLine(u"CJ"_s, ids[1]));
    EXPECT_FALSE(Documents::modifyEntryLine(u"CJ"_s, ids[1], line(u"G1"_s, 9, 9)));
    // 张三 drops his 1 × 5 line, so his entry later saves with due 15.
    EXPECT_TRUE(as(u"张三"_s, [&] { return Documents::deleteEntryLine(u"CJ"_s, ids[2]); }));

    // A third operator adding lines under the number takes a fresh one.
    makeOperator(u"李四"_s, u"100001"_s);
    const Documents::Added third = as(u"李四"_s, [&] {
        // Because admin and 张三 already hold n, 李四's lines go under 002. Discarding them frees 002
        // again.
        return Documents::addEntryLines(u"CJ"_s, n, u"2026-12-10"_s, {line(u"G1"_s, 1, 1)});
    });
    EXPECT_EQ(third.number, u"CJ26121010002"_s);
    as(u"李四"_s, [&] { Documents::discardEntry(u"CJ"_s, third.number); });

    // admin saves: another operator's lines carry the number, so admin's
    // lines move to a number no header and no line carries; 张三's stay.
    const Documents::Saved a =
        Documents::saveDocument(u"CJ"_s, n, headerInput(u"2026-12-10"_s, u"100001"_s, 20, 20));
    EXPECT_EQ(a.number, u"CJ26121010002"_s);
    EXPECT_EQ(lines(u"CJ"_s), u"CJ26121010002:G1:admin CJ26121010001:G2:张三"_s);
    // 张三's entry is his alone now and saves under its number.
    const Documents::Saved b = as(u"张三"_s, [&] {
        return Documents::saveDocument(u"CJ"_s, n,
                                       headerInput(u"2026-12-10"_s, u"100001"_s, 15, 15));
    });
    EXPECT_EQ(b.number, n);
    EXPECT_EQ(header(u"CJ"_s, b.headerId, {u"j_yfje"_s, u"a_name"_s}), u"j_yfje=15 a_name=张三"_s);

    // Lines of a saved document are nobody's entry any more.
    EXPECT_FALSE(Documents::deleteEntryLine(u"CJ"_s, ids[0]));
    // Adding under a saved header's number takes a fresh entry number, 003.
    EXPECT_EQ(Documents::addEntryLines(u"CJ"_s, a.number, u"2026-12-10"_s, {line(u"G1"_s, 1, 1)})
                  .number,
              u"CJ26121010003"_s);
    // Discarding under the saved number leaves both the saved document's lines and the 003 entry
    // as they were.
    Documents::discardEntry(u"CJ"_s, a.number);
    EXPECT_EQ(lines(u"CJ"_s),
              u"CJ26121010002:G1:admin CJ26121010001:G2:张三 CJ26121010003:G1:admin"_s);
}

// A reviewed document and an unreviewed one of another operator carry the
// same number: a pending command acts on the unreviewed header by id, which
// first takes a number of its own; the reviewed document stays as it was.
struct SharedNumberCase
{
    const char *name;
    // Receives the copy's header id and 张三's 3 × 5 line.
    std::function<Pending(qint64 copy, qint64 copyLine)> command;
    QString copyAfter; // number, date and due of the copy, "" when it went
    QString copyLines;
};

TEST_F(DocumentsTest, PendingCommandsNeverTouchAReviewedDocumentSharingTheNumber)
{
    // Deleting the 3 × 5 line leaves 1 × 5 = 5 under the fresh number 002. The date change moves
    // to 12-11 without re-totalling, and re-totalling gives 15 + 5 = 20.
    const SharedNumberCase cases[] = {
        {"line deleted",
         [](qint64 copy, qint64 copyLine) {
             return Documents::deletePendingLine(u"CJ"_s, copy, copyLine);
         },
         u"gl_djh=CJ26121010002 j_jhrq=2026-12-10 j_yfje=5"_s, u"CJ26121010002:G2:张三"_s},
        {"date changed",
         [](qint64 copy, qint64) {
             return Documents::changePendingHeader(u"CJ"_s, copy, {u"2026-12-11"_s, {}, {}});
         },
         u"gl_djh=CJ26121110001 j_jhrq=2026-12-11 j_yfje=0"_s, u"CJ26121110001:G2:张三 CJ26121110001:G2:张三"_s},
        {"re-totalled",
         [](qint64 copy, qint64) { return Documents::retotal(u"CJ"_s, copy); },
         u"gl_djh=CJ26121010002 j_jhrq=2026-12-10 j_yfje=20"_s, u"CJ26121010002:G2:张三 CJ26121010002:G2:张三"_s},
        {"deleted",
         [](qint64 copy, qint64) { return Documents::deletePendingDocument(u"CJ"_s, copy); },
         QString(), QString()},
    };
    for (const SharedNumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // admin's document is marked reviewed; the copy below carries the same number for 张三.
        const QString n = makeDocument({u"CJ"_s, u"2026-12-10"_s, {}, {{u"G1"_s, 2, 10}}});
        setStatus(u"CJ"_s, n, 1);
        const qint64 reviewed = headerId(u"CJ"_s, n);
        makeDocument({u"CJ"_s, u"2026-12-10"_s, {}, {{u"G2"_s, 3, 5}, {u"G2"_s, 1, 5}}, 0, 0, 1, {},
                      n, u"张三"_s});
        const qint64 copy = headerId(u"CJ"_s, n, u"张三"_s);
        const QList<qint64> ids = lineIds(u"CJ"_s, n);
        // The reviewed header's columns and admin's lines as one string, compared before and after
        // the command.
        const auto reviewedRows = [&] {
            return header(u"CJ"_s, reviewed,
                          {u"gl_djh"_s, u"j_status"_s, u"j_yfje"_s, u"j_sfje"_s, u"j_jhrq"_s})
                + u" | "_s
                + value(u"select group_concat(id||':'||g_sn||':'||jh_zje, ' ') from jxc_jhsp "
                        u"where gl_djh=? and a_name='admin'"_s,
                        {n});
        };
        const QString before = reviewedRows();

        // Runs the case's command on 张三's line with the 3 × 5 quantity.
        const Pending p = c.command(copy, ids[1]);
        EXPECT_EQ(p.status, Pending::Status::Done);
        EXPECT_EQ(reviewedRows(), before);
        EXPECT_EQ(header(u"CJ"_s, copy, {u"gl_djh"_s, u"j_jhrq"_s, u"j_yfje"_s}), c.copyAfter);
        EXPECT_EQ(value(u"select group_concat(gl_djh||':'||g_sn||':'||a_name, ' ') from jxc_jhsp "
                        u"where a_name='张三'"_s),
                  c.copyLines);
    }
}

TEST_F(DocumentsTest, AReviewedHeaderIsRefusedAndACopyOfItGoes)
{
    // A reviewed sale: retotal and delete both refuse it and the dump stays equal.
    const QString n = makeDocument({u"XS"_s, u"2026-12-10"_s, {}, {{u"G1"_s, 2, 10}}});
    setStatus(u"XS"_s, n, 1);
    const qint64 reviewed = headerId(u"XS"_s, n);
    const QString before = dump();
    try {
        Documents::retotal(u"XS"_s, reviewed);
        ADD_FAILURE() << "no refusal";
    } catch (const Ledger::Refusal &r) {
        EXPECT_EQ(r.text(), u"单据："_s + n + u"，已审核，不能修改！"_s);
    }
    EXPECT_THROW(Documents::deletePendingDocument(u"XS"_s, reviewed), Ledger::Refusal);
    EXPECT_EQ(dump(), before);

    // The same operator's unreviewed copy of the reviewed sale goes as such
    // when a pending command reaches it; the command does nothing else.
    makeDocument({u"XS"_s, u"2026-12-10"_s, {}, {}, 0, 0, 1, {}, n});
    // The newest header with n is the copy, not the reviewed one.
    const qint64 copy = headerId(u"XS"_s, n);
    EXPECT_NE(copy, reviewed);
    // The copy has no lines. The command reports Gone, deletes only the copy's header and logs
    // nothing, so the reviewed id is the only one left.
    EXPECT_EQ(Documents::deletePendingDocument(u"XS"_s, copy).status, Pending::Status::Gone);
    EXPECT_EQ(value(u"select group_concat(id) from jxc_lsxsd"_s), QString::number(reviewed));
    EXPECT_EQ(lines(u"XS"_s), n + u":G1:admin"_s);
    EXPECT_EQ(logNotes(), QStringList());
    // The copy's id no longer names a header, so retotal reports Gone as well.
    EXPECT_EQ(Documents::retotal(u"XS"_s, copy).status, Pending::Status::Gone);
}

// ---- Re-totals -------------------------------------------------------------------------

struct RetotalCase
{
    const char *name;
    QString kind;
    int settlement;
    QString purchaseDefault; // cs_cgje
    QString saleDefault;     // cs_xsje
    QString expected;        // due and paid after the re-total
};

TEST_F(DocumentsTest, RetotalFollowsTheKindsRule)
{
    // Lines 2 × 10 and the discount goods' -3; saved with paid 5.
    const RetotalCase cases[] = {
        {"receipt: discount goods out of due, in paid", u"CJ"_s, 0, u"1"_s, u"0"_s,
         u"j_yfje=20 j_sfje=17"_s},
        {"receipt to the account, paid defaults to zero: paid stays", u"CJ"_s, 1, u"1"_s, u"0"_s,
         u"j_yfje=20 j_sfje=5"_s},
        {"receipt to the account, paid defaults to due", u"CJ"_s, 1, u"0"_s, u"1"_s,
         u"j_yfje=20 j_sfje=17"_s},
        {"sale follows the sale default", u"XS"_s, 1, u"0"_s, u"1"_s, u"ls_yfje=20 ls_sfje=5"_s},
        {"sale ignores the purchase default", u"XS"_s, 1, u"1"_s, u"0"_s,
         u"ls_yfje=20 ls_sfje=17"_s},
        {"purchase return: every line, negative", u"CT"_s, 0, u"1"_s, u"1"_s,
         u"th_yfje=-17 th_sfje=-17"_s},
        {"purchase return keeps paid like the receipt", u"CT"_s, 1, u"1"_s, u"0"_s,
         u"th_yfje=-17 th_sfje=-5"_s},
        {"sales return: every line, negative", u"XT"_s, 1, u"0"_s, u"0"_s,
         u"th_yfje=-17 th_sfje=-17"_s},
        {"production: discount goods out of both", u"SC"_s, 1, u"1"_s, u"1"_s,
         u"sc_yfje=20 sc_sfje=20"_s},
        {"production return", u"ST"_s, 1, u"1"_s, u"1"_s, u"sc_yfje=-20 sc_sfje=-20"_s},
        {"requisition return", u"LT"_s, 1, u"1"_s, u"1"_s, u"ly_zje=-17"_s},
    };
    for (const RetotalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Ledger::Kind &k = Ledger::kind(c.kind);
        // Both defaults are written for every case, so no case inherits the previous case's
        // settings.
        Session::state().paramPurchasePaidDefault = c.purchaseDefault;
        Session::state().paramSalePaidDefault = c.saleDefault;
        // A partner is given only to kinds whose partner column is de_sn.
        const QString n = makeDocument({c.kind, u"2026-12-10"_s, k.partnerColumn == u"de_sn"_s ? u"100002"_s : QString(),
                                        {{u"G1"_s, 2, 10}, {Ledger::discountGoods, 1, -3}}, 99, 5,
                                        c.settlement});
        const qint64 id = headerId(c.kind, n);
        EXPECT_EQ(Documents::retotal(c.kind, id).number, n);
        QStringList totals{k.dueColumn};
        // LT has no paid column, so only its due column is compared.
        if (!k.paidColumn.isEmpty())
            totals << k.paidColumn;
        EXPECT_EQ(header(c.kind, id, totals), c.expected);
    }
}

TEST_F(DocumentsTest, PendingLinesAreEveryOperatorsAndAnEditMakesTheEditorTheOwner)
{
    // A stock-taking document with admin's G1 line of 18, then 张三 adds a G2 line of 4.
    const QString n = makeDocument({u"PD"_s, u"2026-12-10"_s, {}, {{u"G1"_s, 18}}});
    const qint64 id = headerId(u"PD"_s, n);
    addLines(u"PD"_s, n, {{.goods = u"G2"_s, .qty = 4}}, u"张三"_s);
    // A saved document's pending lines include every operator's, unlike entry lines.
    EXPECT_EQ(Documents::pendingLines(u"PD"_s, id).count(), 2);
    EXPECT_EQ(Documents::pendingLines(u"PD"_s, id)[1].text(u"g_dw"_s), u"只"_s);

    const QList<qint64> ids = lineIds(u"PD"_s, n);
    // Editing 张三's line makes admin its owner, and the added line is admin's too. The counted
    // quantity becomes 18 + 6 + 1 = 25.
    Documents::modifyPendingLine(u"PD"_s, id, ids[1], line(u"G2"_s, 6, 0, 5));
    Documents::addPendingLines(u"PD"_s, id, {line(u"G1"_s, 1, 0, 0)});
    EXPECT_EQ(lines(u"PD"_s), n + u":G1:admin "_s + n + u":G2:admin "_s + n + u":G1:admin"_s);
    EXPECT_EQ(header(u"PD"_s, id, {u"pd_sl"_s, u"kc_sl"_s}), u"pd_sl=25 kc_sl=25"_s);
}

// ---- Nothing half-written ----------------------------------------------------------------

struct FaultCase
{
    // Labels the command in the trace.
    const char *name;
    // Runs the command on a saved document (header id) whose number a copy
    // of another operator also carries; the entry to save is under `entry`.
    std::function<void(const QString &kind, qint64 header, qint64 line, const QString &entry)>
        command;
};

TEST_F(DocumentsTest, FailureAtAnyWriteLeavesNoTrace)
{
    // The save targets the entry whose number 张三 also holds, so it has to renumber. The other
    // commands act on a header whose number 张三's copy shares.
    const FaultCase commands[] = {
        {"save",
         [](const QString &kind, qint64, qint64, const QString &entry) {
             Documents::HeaderInput h;
             h.date = u"2026-12-10"_s;
             h.partner = kind == u"LY"_s ? u"100002"_s : u"100001"_s;
             h.due = h.paid = 7;
             Documents::saveDocument(kind, entry, h);
         }},
        {"pending line delete",
         [](const QString &kind, qint64 header, qint64 line, const QString &) {
             Documents::deletePendingLine(kind, header, line);
         }},
        {"date change",
         [](const QString &kind, qint64 header, qint64, const QString &) {
             Documents::changePendingHeader(kind, header, {u"2026-12-11"_s, {}, u"新"_s});
         }},
        {"document delete",
         [](const QString &kind, qint64 header, qint64, const QString &) {
             Documents::deletePendingDocument(kind, header);
         }},
    };
    // Three kinds by four commands, each run on a rebuilt account set.
    for (const QString &kind : {u"CJ"_s, u"XS"_s, u"LY"_s}) {
        for (const FaultCase &c : commands) {
            SCOPED_TRACE(kind.toStdString() + " " + c.name);
            TearDown();
            SetUp();
            const QString partner = kind == u"LY"_s ? u"100002"_s : u"100001"_s;
            const QString n = makeDocument({kind, u"2026-12-10"_s, partner,
                                            {{u"G1"_s, 2, 10}, {u"G2"_s, 1, 4}}});
            const qint64 id = headerId(kind, n);
            const qint64 first = lineIds(kind, n)[0];
            makeDocument({kind, u"2026-12-10"_s, partner, {{u"G2"_s, 3, 5}}, unset, unset, 1, {}, n,
                          u"张三"_s});
            // An entry whose number another operator's line also carries.
            const QString entry = kind + u"26121010009"_s;
            // admin's and 张三's lines under the same entry number.
            addLines(kind, entry, {{u"G1"_s, 1, 7}});
            addLines(kind, entry, {{u"G2"_s, 1, 1}}, u"张三"_s);

            const QString snapshot = dump();
            // The write hook throws on write number failAt. failAt rises until the command
            // finishes, and after each failure the set must match the snapshot, pass the integrity
            // check and have no open transaction.
            int failAt = 1;
            for (;; ++failAt) {
                int writes = 0;
                Db::setWriteHook([&](const QString &) {
                    if (++writes == failAt)
                        throw std::runtime_error("injected failure");
                });
                bool failed = false;
                try {
                    c.command(kind, id, first, entry);
                } catch (const std::runtime_error &) {
                    failed = true;
                }
                // The hook is cleared before the assertions and the next round, so no later write
                // fails by accident.
                Db::setWriteHook({});
                if (!failed)
                    break;
                ASSERT_EQ(dump(), snapshot) << "failing at write " << failAt;
                ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
                ASSERT_FALSE(Db::Tx::isOpen(Db::accountSet()));
            }
            // Finishing only from failAt 4 means each command made at least three writes, every
            // one of them rolled back when it failed.
            EXPECT_GT(failAt, 3);
            EXPECT_NE(dump(), snapshot);
        }
    }
}

TEST(LineLimits, TheLargestLineAndTheFirstBeyondAsStored)
{
    struct Case
    {
        const char *name;
        double qty;
        double amount;
        double factor;
        QString refusal;
    };
    // 999999999.004 passes at the quantity decimals while .01 does not. In base units 100000000 ×
    // 12 = 1.2e9 is beyond the limit. 999999999999.995 rounds to a trillion and is refused like
    // 1e12.
    const Case cases[] = {
        {"the largest quantity", 999999999, 0, 1, {}},
        {"below it at the quantity decimals", 999999999.004, 0, 1, {}},
        {"a hundredth more", 999999999.01, 0, 1, LineLimits::Texts::qty},
        {"a negative one", -1000000000, 0, 1, LineLimits::Texts::qty},
        {"in base units", 100000000, 0, 12, LineLimits::Texts::qty},
        {"an amount a cent below", 1, 999999999999.99, 1, {}},
        {"a trillion", 1, 1e12, 1, LineLimits::Texts::amount},
        {"rounded up to a trillion", 1, 999999999999.995, 1, LineLimits::Texts::amount},
        {"a negative trillion", -1, -1e12, 1, LineLimits::Texts::amount},
        {"the quantity's text first", 1e10, 1e13, 1, LineLimits::Texts::qty},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineLimits::refusal(c.qty, c.amount, c.factor), c.refusal);
    }
}

TEST_F(DocumentsTest, EveryLineWriteRefusesALineBeyondWhatTheBooksHoldAndWritesNothing)
{
    struct Case
    {
        const char *name;
        LineInput line;
        QString refusal;
    };
    // 1e8 dozens are 1.2e9 base units. The typed amount -1e12 is refused on its own, whatever the
    // price gives.
    LineInput dozens = line(u"G1"_s, 100000000, 1);
    dozens.factor = 12;
    LineInput typed = line(u"G1"_s, 1, 1);
    typed.amount = -1e12;
    const Case cases[] = {
        {"quantity", line(u"G1"_s, 1e9, 1), LineLimits::Texts::qty},
        {"base quantity", dozens, LineLimits::Texts::qty},
        {"price times quantity", line(u"G1"_s, 1000, 1e9), LineLimits::Texts::amount},
        {"amount given", typed, LineLimits::Texts::amount},
    };
    const QString n = makeDocument({u"CJ"_s, u"2026-12-10"_s, {}, {{u"G1"_s, 2, 10}}});
    const qint64 header = headerId(u"CJ"_s, n);
    const qint64 pendingLine = lineIds(u"CJ"_s, n)[0];
    const QString entry = u"CJ26121010009"_s;
    addLines(u"CJ"_s, entry, {{u"G2"_s, 1, 4}});
    const qint64 entryLine = lineIds(u"CJ"_s, entry)[0];
    const QString snapshot = dump();
    for (const Case &c : cases) {
        // Each oversized line is tried on all four line writes: entry add and modify, pending add
        // and modify.
        const std::pair<const char *, std::function<void()>> writes[] = {
            {"entry add", [&] { Documents::addEntryLines(u"CJ"_s, entry, u"2026-12-10"_s, {c.line}); }},
            {"entry modify", [&] { Documents::modifyEntryLine(u"CJ"_s, entryLine, c.line); }},
            {"pending add", [&] { Documents::addPendingLines(u"CJ"_s, header, {c.line}); }},
            {"pending modify",
             [&] { Documents::modifyPendingLine(u"CJ"_s, header, pendingLine, c.line); }},
        };
        for (const auto &[name, write] : writes) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            try {
                write();
                ADD_FAILURE() << "written";
            } catch (const Ledger::Refusal &refusal) {
                EXPECT_EQ(refusal.text(), c.refusal);
            }
            // A refused line leaves the dump unchanged and no transaction open.
            EXPECT_EQ(dump(), snapshot);
            EXPECT_FALSE(Db::Tx::isOpen(Db::accountSet()));
        }
    }
    // The largest line is written.
    Documents::addEntryLines(u"CJ"_s, entry, u"2026-12-10"_s, {line(u"G1"_s, 999999999, 1)});
    EXPECT_EQ(number(u"select max(jh_sl) from jxc_jhsp where gl_djh=?"_s, {entry}), 999999999);
}

} // namespace

namespace {

// The whole-document return copies a receipt's lines, discount line
// included, under the return's entry number; it takes a fresh number when
// another operator holds that one, and writes nothing for an unknown receipt.
TEST_F(DocumentsTest, AWholeDocumentReturnCopiesTheReceiptsLines)
{
    makeSupplier(u"200001"_s, u"五金厂"_s);
    // A receipt of G1 2 × 10 and G2 1 × 8 carrying batch 批1.
    const QString receipt = makeDocument({.kind = u"CJ"_s,
                                          .date = u"2019-04-05"_s,
                                          .partner = u"200001"_s,
                                          .lines = {{u"G1"_s, 2, 10}, {u"G2"_s, 1, 8, 1, {}, 1, unset, {}, u"批1"_s}},
                                          .paid = 20,
                                          .note = u"四月"_s});
    {
        Db::Tx tx;
        // A discount line of goods 00000000 at -3 is written directly, so the receipt's due
        // becomes 20 + 8 − 3 = 25.
        Db::execSql(u"insert into jxc_jhsp (gl_djh, g_sn, jh_dj, jh_sl, jh_zje, jh_zsl, g_zhxs, a_name) "
                    u"values (?, '00000000', -3, 1, -3, 1, 1, ?)"_s,
                    {receipt, Session::state().curOperatorName});
        tx.commit();
    }

    // An unknown receipt gives nullopt and writes no return line.
    EXPECT_EQ(Documents::copyReceiptForReturn(u"CJ19040699999"_s, u"CT19040610001"_s, u"2019-04-06"_s),
              std::nullopt);
    EXPECT_EQ(number(u"select count(*) from jxc_thsp"_s), 0);

    // The copy carries the receipt's partner and name, due 25, paid 20 and note, and all three
    // lines. The second keeps its batch, the third is the discount line, and the first has a base
    // quantity of 2.
    const auto copy = Documents::copyReceiptForReturn(receipt, u"CT19040610001"_s, u"2019-04-06"_s);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->number, u"CT19040610001"_s);
    EXPECT_EQ(copy->partner, u"200001"_s);
    EXPECT_EQ(copy->partnerName, u"五金厂"_s);
    EXPECT_DOUBLE_EQ(copy->due, 25);
    EXPECT_DOUBLE_EQ(copy->paid, 20);
    EXPECT_EQ(copy->note, u"四月"_s);
    EXPECT_EQ(copy->lines, 3);
    const Db::Rows lines = Documents::entryLines(u"CT"_s, u"CT19040610001"_s);
    ASSERT_EQ(lines.count(), 3);
    EXPECT_EQ(lines.at(1).text(u"t_ph"_s), u"批1"_s);
    EXPECT_EQ(lines.at(2).text(u"g_sn"_s), u"00000000"_s);
    EXPECT_EQ(lines.at(0).value(u"th_zsl"_s).toDouble(), 2);

    // Another operator's lines under the number: the copy goes to a fresh one.
    addLines(u"CT"_s, u"CT19040610002"_s, {{u"G1"_s, 1, 10}}, u"张三"_s);
    // Because 张三 holds 002, the copy takes a fresh number of the same date prefix and puts all
    // three lines under it.
    const auto moved = Documents::copyReceiptForReturn(receipt, u"CT19040610002"_s, u"2019-04-06"_s);
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->number, u"CT19040610002"_s);
    EXPECT_TRUE(moved->number.startsWith(u"CT190406"_s));
    EXPECT_EQ(number(u"select count(*) from jxc_thsp where gl_djh=?"_s, {moved->number}), 3);
}

} // namespace
