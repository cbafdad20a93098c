/*
 * Holds the main window's command table and its six page descriptions, each built on the first
 * call into a function-local static and kept for the run. makeTable composes the entries from
 * small builders: open for a command that opens a form, chain for one that forwards to another
 * command, and fromMenu or scanPayOnly to set one flag on a finished entry. The shortcut helpers
 * fix the captions and targets that repeat on several pages. find looks an entry up by objectName,
 * and denialMessage joins the shared prefix with an entry's denial text.
 */
#include "commands.h"

using namespace Qt::Literals::StringLiterals;

namespace Commands {

namespace {

// Shorthand for one right, so that the table reads group, position and caption in a single call.
Right r(const QString &group, int position, const QString &caption)
{
    return Right{group, position, caption};
}

// Fills Command in its field order with Action::OpenForm, so `form` becomes the key looked up in
// the FormRegistry; fromMenu and scanPayOnly keep their false defaults until a wrapper sets them.
Command open(const QString &name, int page, Place place, int row, int column,
             const QString &caption, QChar glyph, QList<Right> rights, const QString &denial,
             const QString &form)
{
    return Command{name, page, place, row, column, caption, glyph, std::move(rights), denial,
                   Action::OpenForm, form};
}

// Uses the same field order as open but with Action::Chain, so `next` is the objectName of another
// command, not a form key.
Command chain(const QString &name, int page, Place place, int row, int column,
              const QString &caption, QChar glyph, QList<Right> rights, const QString &denial,
              const QString &next)
{
    return Command{name, page, place, row, column, caption, glyph, std::move(rights), denial,
                   Action::Chain, next};
}

// Takes the finished entry by value and returns it with the flag set, so that it can wrap a
// builder call inside the braced table.
Command fromMenu(Command c)
{
    c.fromMenu = true;
    return c;
}

Command scanPayOnly(Command c)
{
    c.scanPayOnly = true;
    return c;
}

// The objectNames of the page 6 master-data buttons. The shortcuts chain to these, so they must
// match the names given to those commands in the table.
const QString goodsWindow = u"btn_Menu6_Btn1"_s;
const QString suppliers = u"btn_Menu6_Btn2"_s;
const QString customers = u"btn_Menu6_Btn3"_s;

// Shared by every page's stock-query button and by the stock query itself, so the right's caption
// and the denial read the same on each page.
const QString stockQueryRight = u"商品库存查询"_s;
const QString stockQueryDenial = u"商品库存查询！"_s;
const QString stockQueryCaption = u"库存查询"_s;

// A shortcut has no rights and no denial, so its own gate always passes and the chained page 6
// command decides. Example: btn_Menu1_Right1 chains to btn_Menu6_Btn1, whose right is qtcz
// position 1; an operator without that right is denied with that command's text. The slot goes
// into `row` and the column stays 0, as Place::Shortcut reads it.
Command goodsShortcut(const QString &name, int page, int slot)
{
    return chain(name, page, Place::Shortcut, slot, 0, u"商品信息"_s, u'商', {}, {}, goodsWindow);
}
Command suppliersShortcut(const QString &name, int page, int slot)
{
    return chain(name, page, Place::Shortcut, slot, 0, u"供货商"_s, u'供', {}, {}, suppliers);
}
Command customersShortcut(const QString &name, int page, int slot)
{
    return chain(name, page, Place::Shortcut, slot, 0, u"客户"_s, u'客', {}, {}, customers);
}
// Opens TF_Skin directly instead of chaining, and needs no rights, so any operator can change the
// skin from any page.
Command skinShortcut(const QString &name, int page, int slot)
{
    return open(name, page, Place::Shortcut, slot, 0, u"更换皮肤"_s, u'肤', {}, {}, u"TF_Skin"_s);
}

// find returns the first entry with a given objectName, so a name given twice would only ever
// reach its first entry.
QList<Command> makeTable()
{
    using P = Place;
    // The right-group columns. They are the same strings as the pages' rightGroup and are used in
    // the r() calls of each page.
    const QString cg = u"cggl"_s, xs = u"xsgl"_s, kc = u"kcgl"_s, tj = u"tjgl"_s,
                  wl = u"wlzk"_s, qt = u"qtcz"_s;
    // Each page's stock-query button at centre (1, 1) chains to the stock query on page 3.
    // Example: on page 2 the operator first needs xsgl position 11, then kcgl position 3, to reach
    // TF_Kccx; missing either gives the same denial text. The top-bar entries use page 0, with
    // their slot as the column. The operator change and the exit are written as plain Command
    // values because neither builder sets those actions; their target stays empty.
    return {
        // 入库管理
        fromMenu(open(u"btn_Menu1_Btn1"_s, 1, P::Centre, 0, 0, u"采购入库"_s, u'购',
                      {r(cg, 1, u"采购入库录入"_s), r(cg, 2, u"采购入库审核"_s),
                       r(cg, 12, u"采购进货取消审核"_s)},
                      u"采购入库！"_s, u"TF_Cgjh"_s)),
        open(u"btn_Menu1_Btn2"_s, 1, P::Centre, 0, 2, u"采购退货"_s, u'退',
             {r(cg, 3, u"采购退货录入"_s), r(cg, 4, u"采购退货审核"_s),
              r(cg, 13, u"采购退货取消审核"_s)},
             u"采购退货！"_s, u"TF_Cgth"_s),
        open(u"btn_Menu1_Btn5"_s, 1, P::Centre, 1, 0, u"生产入库"_s, u'产',
             {r(cg, 5, u"生产入库录入"_s), r(cg, 6, u"生产入库审核"_s),
              r(cg, 14, u"生产入库取消审核"_s)},
             u"生产入库！"_s, u"TF_Scrk"_s),
        chain(u"img_Menu1_Cangku"_s, 1, P::Centre, 1, 1, stockQueryCaption, u'查',
              {r(cg, 11, stockQueryRight)}, stockQueryDenial, stockQuery),
        open(u"btn_Menu1_Btn4"_s, 1, P::Centre, 1, 2, u"次品返工"_s, u'返',
             {r(cg, 7, u"次品返工录入"_s), r(cg, 8, u"次品返工审核"_s),
              r(cg, 15, u"次品返工取消审核"_s)},
             u"次品返工！"_s, u"TF_Sctk"_s),
        open(u"btn_Menu1_Btn3"_s, 1, P::Centre, 2, 0, u"入库统计"_s, u'统',
             {r(cg, 9, u"入库统计"_s)}, u"入库统计！"_s, u"TF_Rktj"_s),
        open(u"btn_Menu1_Btn6"_s, 1, P::Centre, 2, 2, u"退货统计"_s, u'表',
             {r(cg, 10, u"退货统计"_s)}, u"退货统计！"_s, u"TF_Rkthtj"_s),
        goodsShortcut(u"btn_Menu1_Right1"_s, 1, 1),
        suppliersShortcut(u"btn_Menu1_Right2"_s, 1, 2),
        skinShortcut(u"btn_Menu1_Right5"_s, 1, 5),

        // 出库管理
        fromMenu(open(u"btn_Menu2_Btn1"_s, 2, P::Centre, 0, 0, u"商品销售"_s, u'销',
                      {r(xs, 1, u"商品销售录入"_s), r(xs, 2, u"商品销售审核"_s),
                       r(xs, 12, u"商品销售取消审核"_s)},
                      u"商品销售！"_s, u"TF_Spxs"_s)),
        open(u"btn_Menu2_Btn4"_s, 2, P::Centre, 0, 2, u"顾客退货"_s, u'退',
             {r(xs, 3, u"顾客退货录入"_s), r(xs, 4, u"顾客退货审核"_s),
              r(xs, 13, u"顾客退货取消审核"_s)},
             u"顾客退货！"_s, u"TF_Xsth"_s),
        open(u"btn_Menu2_Btn5"_s, 2, P::Centre, 1, 0, u"部门领用"_s, u'领',
             {r(xs, 5, u"部门领用录入"_s), r(xs, 6, u"部门领用审核"_s),
              r(xs, 14, u"部门领用取消审核"_s)},
             u"部门领用！"_s, u"TF_Bmly"_s),
        chain(u"img_Menu2_Cangku"_s, 2, P::Centre, 1, 1, stockQueryCaption, u'查',
              {r(xs, 11, stockQueryRight)}, stockQueryDenial, stockQuery),
        open(u"btn_Menu2_Btn2"_s, 2, P::Centre, 1, 2, u"部门退回"_s, u'回',
             {r(xs, 7, u"部门退回录入"_s), r(xs, 8, u"部门退回审核"_s),
              r(xs, 15, u"部门退回取消审核"_s)},
             u"部门退回！"_s, u"TF_Bmth"_s),
        open(u"btn_Menu2_Btn6"_s, 2, P::Centre, 2, 0, u"出库统计"_s, u'统',
             {r(xs, 9, u"出库统计"_s)}, u"出库统计！"_s, u"TF_Cktj"_s),
        scanPayOnly(open(u"btn_Menu2_BtnC"_s, 2, P::Centre, 2, 1, u"微信支付宝查询"_s, u'付',
                         {r(xs, 16, u"允许在商品销售待审核界面添加商品"_s)},
                         u"微信支付宝查询！"_s, u"TF_Wxcx"_s)),
        open(u"btn_Menu2_Btn7"_s, 2, P::Centre, 2, 2, u"退库统计"_s, u'表',
             {r(xs, 10, u"退库统计"_s)}, u"退库统计！"_s, u"TF_Cktktj"_s),
        goodsShortcut(u"btn_Menu2_Right1"_s, 2, 1),
        customersShortcut(u"btn_Menu2_Right2"_s, 2, 2),
        skinShortcut(u"btn_Menu2_Right5"_s, 2, 5),

        // 库存管理: one row across the middle of the page.
        open(u"btn_Menu3_Btn4"_s, 3, P::Centre, 1, 0, u"库存盘点"_s, u'盘',
             {r(kc, 1, u"库存盘点录入"_s), r(kc, 2, u"库存盘点审核"_s),
              r(kc, 5, u"库存盘点取消审核"_s)},
             u"库存盘点录入！"_s, u"TF_Kcpd"_s),
        open(stockQuery, 3, P::Centre, 1, 1, stockQueryCaption, u'查',
             {r(kc, 3, stockQueryRight)}, stockQueryDenial, u"TF_Kccx"_s),
        open(u"btn_Menu3_Btn6"_s, 3, P::Centre, 1, 2, u"库存报警"_s, u'警',
             {r(kc, 4, u"库存报警"_s)}, u"库存报警！"_s, u"TF_Kcbj"_s),
        goodsShortcut(u"btn_Menu3_Right1"_s, 3, 1),
        skinShortcut(u"btn_Menu3_Right4"_s, 3, 4),

        // 统计报表
        open(u"btn_Menu4_Btn1"_s, 4, P::Centre, 0, 0, u"进销存明细表"_s, u'明',
             {r(tj, 1, u"进销存明细表"_s)}, u"进销存明细表！"_s, u"TF_Jxcmx"_s),
        open(u"btn_Menu4_Btn2"_s, 4, P::Centre, 0, 2, u"进销存汇总表"_s, u'汇',
             {r(tj, 2, u"进销存汇总表"_s)}, u"进销存汇总表！"_s, u"TF_Jxchz"_s),
        open(u"btn_Menu4_Btn3"_s, 4, P::Centre, 1, 0, u"收货对帐单"_s, u'收',
             {r(tj, 3, u"收货对帐单"_s)}, u"收货对帐单！"_s, u"TF_Shdzd"_s),
        chain(u"img_Menu4_Cangku"_s, 4, P::Centre, 1, 1, stockQueryCaption, u'查',
              {r(tj, 7, stockQueryRight)}, stockQueryDenial, stockQuery),
        open(u"btn_Menu4_Btn4"_s, 4, P::Centre, 1, 2, u"发货对帐单"_s, u'发',
             {r(tj, 4, u"发货对帐单"_s)}, u"发货对帐单！"_s, u"TF_Fhdzd"_s),
        open(u"btn_Menu4_Btn5"_s, 4, P::Centre, 2, 0, u"发货成本统计"_s, u'本',
             {r(tj, 5, u"发货成本统计"_s)}, u"发货成本统计！"_s, u"TF_Fhcb"_s),
        open(u"btn_Menu4_Btn6"_s, 4, P::Centre, 2, 2, u"销售毛利统计"_s, u'利',
             {r(tj, 6, u"销售毛利统计"_s)}, u"销售毛利统计！"_s, u"TF_Xsmltj"_s),
        goodsShortcut(u"btn_Menu4_Right1"_s, 4, 1),
        suppliersShortcut(u"btn_Menu4_Right2"_s, 4, 2),
        customersShortcut(u"btn_Menu4_Right3"_s, 4, 3),
        skinShortcut(u"btn_Menu4_Right4"_s, 4, 4),

        // 往来帐款: receivables on the left, payables on the right.
        open(u"btn_Menu8_Btn1"_s, 5, P::Centre, 0, 0, u"应收登记"_s, u'应',
             {r(wl, 1, u"应收登记"_s)}, u"应收登记！"_s, u"TF_Yskdj"_s),
        open(u"btn_Menu8_Btn4"_s, 5, P::Centre, 0, 2, u"应付登记"_s, u'应',
             {r(wl, 4, u"应付登记"_s)}, u"应付登记！"_s, u"TF_Yfkdj"_s),
        open(u"btn_Menu8_Btn2"_s, 5, P::Centre, 1, 0, u"收款登记"_s, u'收',
             {r(wl, 2, u"收款登记"_s)}, u"收款登记！"_s, u"TF_Ysksk"_s),
        chain(u"img_Menu8_Cangku"_s, 5, P::Centre, 1, 1, stockQueryCaption, u'查',
              {r(wl, 11, stockQueryRight)}, stockQueryDenial, stockQuery),
        open(u"btn_Menu8_Btn5"_s, 5, P::Centre, 1, 2, u"付款登记"_s, u'付',
             {r(wl, 5, u"付款登记"_s)}, u"付款登记！"_s, u"TF_Yfkfk"_s),
        open(u"btn_Menu8_Btn3"_s, 5, P::Centre, 2, 0, u"应收帐表"_s, u'帐',
             {r(wl, 3, u"应收帐表"_s)}, u"应收帐表！"_s, u"TF_Yskgl"_s),
        open(u"btn_Menu8_Btn6"_s, 5, P::Centre, 2, 2, u"应付帐表"_s, u'帐',
             {r(wl, 6, u"应付帐表"_s)}, u"应付帐表！"_s, u"TF_Yfkgl"_s),
        skinShortcut(u"btn_Menu5_Right5"_s, 5, 5),

        // 其它操作: master data on top, people in the middle, upkeep below.
        open(goodsWindow, 6, P::Centre, 0, 0, u"商品信息管理"_s, u'商',
             {r(qt, 1, u"商品管理"_s)}, u"商品信息管理！"_s, u"TF_Spxxgl"_s),
        open(suppliers, 6, P::Centre, 0, 1, u"供货商管理"_s, u'供',
             {r(qt, 2, u"供货商设置"_s)}, u"供货商管理！"_s, u"TF_Ghsgl"_s),
        open(customers, 6, P::Centre, 0, 2, u"客户管理"_s, u'客',
             {r(qt, 3, u"客户设置"_s)}, u"客户管理！"_s, u"TF_Khgl"_s),
        open(u"btn_Menu6_Btn4"_s, 6, P::Centre, 0, 3, u"部门管理"_s, u'部',
             {r(qt, 4, u"部门管理"_s)}, u"部门管理！"_s, u"TF_Dept"_s),
        open(u"btn_Menu6_Btn5"_s, 6, P::Centre, 0, 4, u"系统设置"_s, u'设',
             {r(qt, 5, u"系统设置"_s)}, u"系统设置！"_s, u"TF_Xtcs"_s),
        open(u"btn_Menu6_Btn6"_s, 6, P::Centre, 1, 1, u"操作员设置"_s, u'员',
             {r(qt, 6, u"操作员设置"_s)}, u"操作员设置！"_s, u"TF_Admin"_s),
        open(u"btn_Menu6_Btn7"_s, 6, P::Centre, 1, 3, u"角色管理"_s, u'角',
             {r(qt, 7, u"角色管理"_s)}, u"角色管理！"_s, u"TF_Role"_s),
        open(u"btn_Menu6_Btn8"_s, 6, P::Centre, 2, 0, u"帐套管理"_s, u'套',
             {r(qt, 8, u"帐套管理"_s)}, u"帐套管理！"_s, u"TF_Ztgl"_s),
        open(u"btn_Menu6_Btn9"_s, 6, P::Centre, 2, 1, u"报表设计"_s, u'报',
             {r(qt, 9, u"报表设计"_s)}, u"报表设计！"_s, u"TF_Bbsj"_s),
        open(u"btn_Menu6_BtnA"_s, 6, P::Centre, 2, 2, u"备份/恢复数据库"_s, u'备',
             {r(qt, 10, u"备份/恢复数据库"_s)}, u"备份/恢复数据库！"_s, u"TF_Backup"_s),
        open(u"btn_Menu6_BtnB"_s, 6, P::Centre, 2, 3, u"数据清理"_s, u'清',
             {r(qt, 11, u"数据清理"_s)}, u"数据清理！"_s, u"TF_Sjql"_s),
        open(u"btn_Menu6_BtnC"_s, 6, P::Centre, 2, 4, u"年终结算"_s, u'结',
             {r(qt, 14, u"数据结算"_s)}, u"年终结算！"_s, u"TF_Nzjs"_s),
        skinShortcut(u"btn_Menu6_Right5"_s, 6, 5),

        // The top bar: open to every operator.
        open(u"btn_Bqjl"_s, 0, P::TopBar, 0, 0, u"便签记录"_s, u'便', {}, {}, u"TF_Bqjl"_s),
        Command{u"btn_Login"_s, 0, P::TopBar, 0, 1, u"更换操作员"_s, u'换', {}, {},
                Action::ChangeOperator, {}},
        open(u"btn_ModiPwd"_s, 0, P::TopBar, 0, 2, u"修改密码"_s, u'密', {}, {},
             u"TF_PwdModi"_s),
        open(u"btn_Rjbz"_s, 0, P::TopBar, 0, 3, u"软件帮助"_s, u'助', {}, {}, u"TF_Rjbz"_s),
        Command{u"btn_Tcxt"_s, 0, P::TopBar, 0, 4, u"退出系统"_s, u'退', {}, {}, Action::Exit,
                {}},
    };
}

} // namespace

// The pages are fixed at numbers 1 to 6, in order, and their rightGroup strings match the ones
// makeTable gives each page's rights. Page 5's button and panel carry the number 5 while its
// commands' objectNames use Menu8; those commands are tied to it through their page field, 5.
const QList<Page> &pages()
{
    static const QList<Page> table = {
        {1, u"menu1_btn"_s, u"RzPanel_Menu1"_s, u"入库管理"_s, u"cggl"_s,
         u"采购进货、采购退货、生产入库与次品返工，以及入库统计"_s},
        {2, u"menu2_btn"_s, u"RzPanel_Menu2"_s, u"出库管理"_s, u"xsgl"_s,
         u"商品销售、顾客退货、部门领用与部门退回，以及出库统计"_s},
        {3, u"menu3_btn"_s, u"RzPanel_Menu3"_s, u"库存管理"_s, u"kcgl"_s,
         u"库存盘点、库存查询与库存报警"_s},
        {4, u"menu4_btn"_s, u"RzPanel_Menu4"_s, u"统计报表"_s, u"tjgl"_s,
         u"进销存明细与汇总、对帐单、发货成本与销售毛利"_s},
        {5, u"menu5_btn"_s, u"RzPanel_Menu5"_s, u"往来帐款"_s, u"wlzk"_s,
         u"应收应付登记、收款付款与往来帐表"_s},
        {6, u"menu6_btn"_s, u"RzPanel_Menu6"_s, u"其它操作"_s, u"qtcz"_s,
         u"商品、供货商、客户等基础资料，操作员、帐套与数据维护"_s},
    };
    return table;
}

const QList<Command> &all()
{
    // Built on the first call only, since function-local static initialisation runs once and is
    // thread-safe; each later call returns the same list.
    static const QList<Command> table = makeTable();
    return table;
}

// A linear scan in table order. The returned pointer points into the static table, which is const
// and lives for the run, so callers may keep it.
const Command *find(const QString &objectName)
{
    for (const Command &c : all()) {
        if (c.objectName == objectName)
            return &c;
    }
    // An unknown name; callers must test for null before using the command.
    return nullptr;
}

QString denialMessage(const Command &command)
{
    // Example: for btn_Menu1_Btn1 the text is "您没有权限进行采购入库！"; every stock-query button yields the
    // prefix plus "商品库存查询！".
    return Texts::deniedPrefix + command.denial;
}

} // namespace Commands
