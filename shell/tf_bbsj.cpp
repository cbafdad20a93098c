#include "tf_bbsj.h"

#include "designer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

const QList<TF_Bbsj::TemplateButton> &TF_Bbsj::templateButtons()
{
    static const QList<TemplateButton> rows = [] {
        QList<TemplateButton> r;
        auto group = [&r](const QString &caption, std::initializer_list<std::pair<QString, QString>> buttons) {
            for (const auto &[text, name] : buttons)
                r << TemplateButton{caption, text, name};
        };
        group(u"表单类"_s, {{u"采购入库单"_s, u"cgjh"_s}, {u"采购退货单"_s, u"cgth"_s}, {u"生产入库单"_s, u"scrkd"_s},
                            {u"次品返工单"_s, u"sctkd"_s}, {u"商品销售单"_s, u"spxs"_s}, {u"顾客退货单"_s, u"xsth"_s},
                            {u"部门领用单"_s, u"bmlyd"_s}, {u"部门退回单"_s, u"bmthd"_s},
                            {u"销售单(不含售价)"_s, u"spxs4"_s}, {u"顾客退货单(不含售价)"_s, u"xsth4"_s},
                            {u"采购入库单(无进价)"_s, u"cgjh2"_s}, {u"采购退货单(无进价)"_s, u"cgth2"_s}});
        group(u"入库管理类"_s,
              {{u"待审核采购单"_s, u"cgjhdsh"_s}, {u"采购入库单据表"_s, u"cgjhdjb"_s}, {u"采购入库汇总表"_s, u"cgjhhzb"_s},
               {u"采购入库明细表"_s, u"cgjhmxb"_s}, {u"采购退货待审核"_s, u"cgthdsh"_s}, {u"采购退货单据表"_s, u"cgthdjb"_s},
               {u"采购退货汇总表"_s, u"cgthhzb"_s}, {u"采购退货明细表"_s, u"cgthmxb"_s}, {u"生产入库待审核"_s, u"scrkdsh"_s},
               {u"生产入库单据表"_s, u"scrkdjb"_s}, {u"生产入库汇总表"_s, u"scrkhzb"_s}, {u"生产入库明细表"_s, u"scrkmxb"_s},
               {u"生产退库待审核"_s, u"sctkdsh"_s}, {u"生产退库单据表"_s, u"sctkdjb"_s}, {u"生产退库汇总表"_s, u"sctkhzb"_s},
               {u"生产退库明细表"_s, u"sctkmxb"_s}, {u"入库统计表"_s, u"rktjb"_s}, {u"退货统计表"_s, u"thtjb"_s}});
        group(u"出库管理类"_s,
              {{u"待审核销售单"_s, u"spxsdsh"_s}, {u"商品销售据表"_s, u"spxsdjb"_s}, {u"商品销售汇总表"_s, u"spxshzb"_s},
               {u"商品销售明细表"_s, u"spxsmxb"_s}, {u"顾客退货待审核"_s, u"xsthdsh"_s}, {u"顾客退货单据表"_s, u"xsthdjb"_s},
               {u"顾客退货汇总表"_s, u"xsthhzb"_s}, {u"顾客退货明细表"_s, u"xsthmxb"_s}, {u"部门领用待审核"_s, u"bmlydsh"_s},
               {u"部门领用单据表"_s, u"bmlydjb"_s}, {u"部门领用汇总表"_s, u"bmlyhzb"_s}, {u"部门领用明细表"_s, u"bmlymxb"_s},
               {u"部门领用综合表"_s, u"bmlyzhb"_s}, {u"部门退回待审核"_s, u"bmthdsh"_s}, {u"部门退回单据表"_s, u"bmthdjb"_s},
               {u"部门退回汇总表"_s, u"bmthhzb"_s}, {u"部门退回明细表"_s, u"bmthmxb"_s}, {u"出库统计表"_s, u"cktjb"_s},
               {u"退库统计表"_s, u"tktjb"_s}});
        group(u"往来账款类"_s,
              {{u"应收款登记表"_s, u"yskdjb"_s}, {u"收款登记表"_s, u"skdjb"_s}, {u"应收款汇总表"_s, u"yshzb"_s},
               {u"应付款登记表"_s, u"yfkdjb"_s}, {u"付款登记表"_s, u"fkdjb"_s}, {u"应付款汇总表"_s, u"yfkhzb"_s},
               {u"应收款明细表"_s, u"yskmxb"_s}, {u"应付款明细表"_s, u"yfkmxb"_s}, {u"供货商付款单"_s, u"ysyffkd"_s},
               {u"客户收款单"_s, u"ysyfskd"_s}, {u"欠款单"_s, u"ysyfyfk"_s}, {u"客户欠款单"_s, u"ysyfysk"_s}});
        group(u"统计报表类"_s,
              {{u"进销存明细表"_s, u"jxcmxb"_s}, {u"进销存汇总表"_s, u"jxchzb"_s}, {u"发货成本单据表"_s, u"fhcbdjb"_s},
               {u"发货成本汇总表"_s, u"fhcbhzb"_s}, {u"销售毛利单据表"_s, u"xsmldjb"_s}, {u"销售毛利汇总表"_s, u"xsmlhzb"_s},
               {u"收货对账单"_s, u"shdzd"_s}, {u"发货对账单"_s, u"fhdzd"_s}});
        group(u"库存管理类"_s,
              {{u"库存盘点待审核"_s, u"kcpddsh"_s}, {u"库存盘点单据表"_s, u"kcpddjb"_s}, {u"库存盘点明细表"_s, u"kcpdmxb"_s},
               {u"库存报警表"_s, u"kcbjb"_s}, {u"库存查询表"_s, u"kccx"_s}, {u"库存盘点单"_s, u"kcpdd"_s}});
        group(u"系统设置类"_s, {{u"商品信息表"_s, u"spxx"_s}, {u"供货商信息表"_s, u"ghsxx"_s},
                                {u"客户信息表"_s, u"khxx"_s}, {u"商品标价签"_s, u"goodsprice"_s}});
        return r;
    }();
    return rows;
}

TF_Bbsj::TF_Bbsj(QWidget *parent)
    : FormDialog(parent), m_designer([this](const QString &name) { Report::designTemplate(name, this); })
{
    setObjectName(u"TF_Bbsj"_s);
    setWindowTitle(u"报表设计"_s);
    resize(974, 632);
    // The groups scroll on a screen too low for all of them.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"groupsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *groups = new QWidget(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *layout = new QGridLayout(groups);
    // Seven groups in two columns: the long lists of the stock-in and
    // stock-out reports on the left and right, the rest beside them.
    QGroupBox *box = nullptr;
    QGridLayout *grid = nullptr;
    int count = 0;
    int boxes = 0;
    for (const TemplateButton &row : templateButtons()) {
        if (!box || box->title() != row.group) {
            box = new QGroupBox(row.group, groups);
            box->setObjectName(u"gb"_s + QString::number(boxes));
            grid = new QGridLayout(box);
            grid->setSpacing(4);
            static const int places[7][4] = {{0, 0, 1, 1}, {0, 1, 2, 1}, {0, 2, 2, 1}, {1, 0, 1, 1},
                                             {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}};
            const int *p = places[std::min(boxes, 6)];
            layout->addWidget(box, p[0], p[1], p[2], p[3]);
            ++boxes;
            count = 0;
        }
        auto *button = new QPushButton(row.caption, box);
        button->setObjectName(u"btn"_s + row.templateName);
        button->setMinimumHeight(26);
        button->setAutoDefault(false);
        const QString name = row.templateName;
        connect(button, &QPushButton::clicked, this, [this, name] { m_designer(name); });
        const int perColumn = row.group == u"入库管理类"_s || row.group == u"出库管理类"_s ? 10 : 6;
        grid->addWidget(button, count % perColumn, count / perColumn);
        grid->setRowStretch(perColumn, 1);
        ++count;
    }
    for (int r = 0; r < 3; ++r)
        layout->setRowStretch(r, 1);
    scroll->setWidget(groups);
}
