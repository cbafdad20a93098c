// The money documents' prints: the lists of the four money document windows
// (over "frxDBDataset1", with the range dates date1 and date2) and the
// voucher of one document over "ysyfkd" with the variables comName, ysyfje
// (the party's balance) and yf (the amount in capitals).

#include "templates_build.h"

using namespace Qt::StringLiterals;

namespace Report::Templates {

namespace {

// One money document window: the names of its list and voucher templates, its caption, and the
// party and amount caption/field pairs. The list uses these pairs as its third and fourth columns,
// and the voucher uses them in its second and third rows.
struct MoneyKind
{
    QString list;      // list template
    QString voucher;   // voucher template
    QString title;     // the window's caption
    QString partyCaption;
    QString partyField;
    QString amountCaption;
    QString amountField;
};

// Four kinds, built afresh on each call. moneyListSpecs and moneyVoucherNames both return their
// results in this order.
QList<MoneyKind> moneyKinds()
{
    return {
        {u"yskdjb"_s, u"ysyfysk"_s, u"应收款登记"_s, u"客户名称"_s, u"kh_name"_s, u"应收金额"_s, u"k_yfje"_s},
        {u"skdjb"_s, u"ysyfskd"_s, u"收款登记"_s, u"客户名称"_s, u"kh_name"_s, u"收款金额"_s, u"k_sfje"_s},
        {u"yfkdjb"_s, u"ysyfyfk"_s, u"应付款登记"_s, u"供货商名称"_s, u"ghs_name"_s, u"应付金额"_s, u"k_yfje"_s},
        {u"fkdjb"_s, u"ysyffkd"_s, u"付款登记"_s, u"供货商名称"_s, u"ghs_name"_s, u"付款金额"_s, u"k_sfje"_s},
    };
}

// Both the voucher's data band and every bracketed field on it use this dataset name, so changing
// it changes both together.
const QString voucherDataset = u"ysyfkd"_s;

} // namespace

QList<ListSpec> moneyListSpecs()
{
    QList<ListSpec> specs;
    // Each kind gets one spec, and all of them bind "frxDBDataset1". Only the name, the title and
    // the third and fourth columns differ between kinds.
    for (const MoneyKind &k : moneyKinds()) {
        ListSpec spec;
        spec.name = k.list;
        spec.title = k.title;
        spec.subtitle = u"日期：[date1] 至 [date2]"_s;
        spec.dataset = u"frxDBDataset1"_s;
        // The amount column is the only one with the "money" format and its last flag set; the
        // other five columns are plain text.
        spec.columns = {{u"单据编号"_s, u"gl_djh"_s, 30, QString(), false},
                        {u"开单日期"_s, u"k_rq"_s, 22, QString(), false},
                        {k.partyCaption, k.partyField, 40, QString(), false},
                        {k.amountCaption, k.amountField, 24, u"money"_s, true},
                        {u"操作员"_s, u"a_name"_s, 18, QString(), false},
                        {u"备注"_s, u"k_note"_s, 40, QString(), false}};
        specs << spec;
    }
    return specs;
}

namespace Build {

QStringList moneyVoucherNames()
{
    QStringList names;
    for (const MoneyKind &k : moneyKinds())
        names << k.voucher;
    return names;
}

Template moneyVoucher(const QString &name)
{
    // A linear search by voucher name; the first kind whose voucher matches builds the template.
    for (const MoneyKind &k : moneyKinds()) {
        if (k.voucher != name)
            continue;
        Template t;
        t.name = name;
        t.page = a4Portrait();
        const double width = printableWidth(t.page);
        // Bracketed references are built from this prefix. For example, party field kh_name
        // becomes "[ysyfkd.kh_name]".
        const QString field = u"["_s + voucherDataset + u"."_s;
        // The kind's title: the document name without the window's "登记".
        const QString title = k.title.endsWith(u"登记"_s) ? k.title.chopped(2) + u"单"_s : k.title;

        Band head;
        head.type = BandType::ReportTitle;
        head.heightMm = 24;
        // The second line is the derived title. For example, "应收款登记" loses its last two characters
        // and gains "单", giving "应收款单"; a title without the "登记" suffix is used unchanged.
        head.objects << boldText(0, 0, width, 9, u"[comName]"_s, 16, alignCenter)
                     << boldText(0, 10, width, 8, title, 14, alignCenter)
                     << hLine(width / 2 - 22, 19, 44, 0.4);
        t.bands << head;

        Band body;
        body.type = BandType::MasterData;
        body.dataset = voucherDataset;
        // The body is two cells wide, each half the printable width, and row n starts at n × 8 mm.
        const double half = width / 2;
        const double step = 8;
        // The left cell is always added; the right cell is added only for a non-empty string, so
        // single-value rows fill the left half only.
        const auto row = [&](double y, const QString &left, const QString &right) {
            body.objects << text(0, y, half, step, left, 10.5);
            if (!right.isEmpty())
                body.objects << text(half, y, half, step, right, 10.5);
        };
        row(0, u"单据编号："_s + field + u"gl_djh]"_s, u"开单日期："_s + field + u"k_rq]"_s);
        row(step, k.partyCaption + u"："_s + field + k.partyField + u"]"_s, QString());
        // The amount row is built by hand rather than through row, so the amount can be bold and
        // its right cell can show the capitals variable yf.
        Object amount = boldText(0, 2 * step, half, step,
                                 k.amountCaption + u"："_s + field + k.amountField + u"]"_s, 10.5);
        body.objects << amount;
        body.objects << text(half, 2 * step, half, step, u"大写：[yf]"_s, 10.5);
        // ysyfje is a report variable rather than a dataset field, so it takes no "[ysyfkd."
        // prefix.
        row(3 * step, u"当前余额：[ysyfje]"_s, QString());
        row(4 * step, u"备注："_s + field + u"k_note]"_s, QString());
        row(5 * step, u"操作员："_s + field + u"a_name]"_s,
            u"审核人："_s + field + u"k_checker]"_s);
        // Six rows start at 0, 8, …, 40 and are each 8 mm tall, ending at 48 mm; the extra 2 gives
        // a 50 mm band.
        body.heightMm = 6 * step + 2;
        t.bands << body;
        t.bands << pageFooter(width);
        return t;
    }
    // This is reached only when no kind's voucher name equals name, and the message quotes the
    // requested name.
    throw ReportError(u"没有名为“"_s + name + u"”的单据模板"_s);
}

} // namespace Build

} // namespace Report::Templates
