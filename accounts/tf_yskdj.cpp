/*
 * Builds the MoneyDocDescriptor for each of the four money document kinds from one row of a fixed
 * table and gives every window class its descriptor by kind. A table row supplies captions, report
 * templates, the editor form name, the review right and whether the party is a customer or a
 * supplier; partyBox then fills the party chooser with the widget names for that side. An unknown
 * kind throws a usage DbError rather than returning an empty descriptor.
 */
#include "tf_yskdj.h"

#include "db/dberror.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Both sides list parties by id, without departments, keep the box's text when it is emptied and
// choose with F5; only the supplier box also filters on code.
ReportPartyBox partyBox(bool customers)
{
    ReportPartyBox box;
    box.side = customers ? Reports::PartySide::Customers : Reports::PartySide::Suppliers;
    box.withDepartments = false;
    box.order = Reports::PartyOrder::ById;
    box.emptyBoxClears = false;
    box.escHidesPanel = true;
    box.f5Chooses = true;
    box.chooserName = u"btnGhsSele"_s;
    if (customers) {
        box.label = u"客户名称："_s;
        box.filterFields = {u"name"_s, u"shortcode"_s};
        box.boxName = u"tKhName1"_s;
        box.panelName = u"RzPanel_Kh"_s;
        box.gridName = u"cxGridKhView"_s;
        box.okName = u"btnKhOK"_s;
        box.exitName = u"btnKhExit"_s;
    } else {
        box.label = u"供货商名称："_s;
        box.filterFields = {u"name"_s, u"shortcode"_s, u"code"_s};
        box.boxName = u"tkey"_s;
        box.panelName = u"RzPanel_Ghs1"_s;
        box.gridName = u"cxGridGhs1View"_s;
        box.okName = u"btnGhs1OK"_s;
        box.exitName = u"btnGhs1Exit"_s;
    }
    return box;
}

// One row per kind; the strings are UTF-8 literals, converted to QString only when a descriptor is
// built.
struct Member
{
    const char *kind, *caption, *amountCaption, *what, *deleteWhat, *listTemplate, *voucherTemplate,
        *formName;
    bool customers;
    // Passed on unchanged as reviewRight; each kind has its own number, from 7 to 10.
    int reviewRight;
};

const Member members[] = {
    {"YS", "应收款登记", "应收金额", "应收款", "应收款", "yskdjb", "ysyfysk", "TF_Yskdj_Sele", true, 7},
    {"SK", "收款登记", "收款金额", "收款", "应收款", "skdjb", "ysyfskd", "TF_Ysksk_Sele", true, 8},
    {"YF", "应付款登记", "应付金额", "应付款", "应付款", "yfkdjb", "ysyfyfk", "TF_Yfkdj_Sele", false, 9},
    {"FK", "付款登记", "付款金额", "付款", "付款", "fkdjb", "ysyffkd", "TF_Yfkfk_Sele", false, 10},
};

} // namespace

MoneyDocDescriptor moneyDocDescriptor(const QString &kind)
{
    for (const Member &m : members) {
        // Exact, case-sensitive match on the kind text, so only YS, SK, YF and FK find a row.
        if (kind != QLatin1StringView(m.kind))
            continue;
        const QString what = QString::fromUtf8(m.what);
        MoneyDocDescriptor d;
        d.kind = kind;
        d.caption = QString::fromUtf8(m.caption);
        d.party = partyBox(m.customers);
        d.partyNameColumn = m.customers ? u"kh_name"_s : u"ghs_name"_s;
        d.partyNameCaption = m.customers ? u"客户名称"_s : u"供货商名称"_s;
        // Registrations, YS and YF, show their amount from k_yfje; collections and payments, SK
        // and FK, from k_sfje.
        const bool raises = kind == u"YS" || kind == u"YF";
        d.amountColumn = raises ? u"k_yfje"_s : u"k_sfje"_s;
        d.amountCaption = QString::fromUtf8(m.amountCaption);
        d.reviewRight = m.reviewRight;
        d.listTemplate = QString::fromUtf8(m.listTemplate);
        d.voucherTemplate = QString::fromUtf8(m.voucherTemplate);
        // The collection window asks about a receivable when deleting.
        d.reviewQuestion = u"您确定要审核该"_s + what + u"信息吗！"_s;
        d.cancelQuestion = u"您确定要取消审核该"_s + what + u"信息吗！"_s;
        d.deleteQuestion = u"您确定要删除该"_s + QString::fromUtf8(m.deleteWhat) + u"信息吗！"_s;
        d.editor.kind = kind;
        d.editor.formName = QString::fromUtf8(m.formName);
        d.editor.addCaption = u"增加"_s + what;
        d.editor.modifyCaption = u"修改"_s + what;
        // The amount caption plus a full-width colon, so 应收金额 becomes 应收金额：.
        d.editor.amountLabel = d.amountCaption + u"："_s;
        d.editor.groupCaption = m.customers ? u"客户信息"_s : u"供货商信息"_s;
        d.editor.partyLabel = m.customers ? u"客户名称："_s : u"供货商名称："_s;
        d.editor.balanceLabel = m.customers ? u"应收金额："_s : u"应付金额："_s;
        return d;
    }
    // Reached only when no row matches, for example for an empty or lower-case kind.
    throw DbError(DbError::Kind::Usage, u"moneyDocDescriptor"_s, u"not a money kind: "_s + kind);
}

TF_Yskdj::TF_Yskdj(QWidget *parent) : MoneyDocWindow(moneyDocDescriptor(u"YS"_s), parent) {}
TF_Ysksk::TF_Ysksk(QWidget *parent) : MoneyDocWindow(moneyDocDescriptor(u"SK"_s), parent) {}
TF_Yfkdj::TF_Yfkdj(QWidget *parent) : MoneyDocWindow(moneyDocDescriptor(u"YF"_s), parent) {}
TF_Yfkfk::TF_Yfkfk(QWidget *parent) : MoneyDocWindow(moneyDocDescriptor(u"FK"_s), parent) {}
