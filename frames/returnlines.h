#pragma once

#include "documentcolumns.h"

namespace Frames {

// What the purchase return and the sales return windows share: their lines
// (th_ columns) in the entry and pending grids with their popups, the save
// questions that point to 退货查询, printing only from the pending and query
// tabs, and the pending tab's explanation and popup.
inline void setReturnLines(DocumentDescriptor &d)
{
    using namespace Qt::Literals::StringLiterals;
    using namespace Columns;
    d.deleteLineCopiesDue = true;
    d.entryGrid = {u"cxGridView"_s,
                   {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 160),
                    text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                    text(u"color_name"_s, u"颜色"_s, 60), money(u"th_dj"_s, u"单价"_s, false),
                    quantity(u"th_sl"_s, u"数量"_s), money(u"th_zje"_s, u"总金额"_s),
                    text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"th_dj"_s, u"th_zje"_s}};
    d.entryPopup = {{u"btnRAddOld"_s, u"增加商品(&V)"_s, u"btnAddOld"_s},
                    {u"btnRModi"_s, u"修改商品(&W)"_s, u"btnModi"_s},
                    {u"btnRDel"_s, u"删除商品(&X)"_s, u"btnDel"_s}};
    d.addOldCaption = u"添加商品(F2)"_s;
    d.reviewOnSaveQuestion = u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                             u"保存后如果有问题可以在“退货查询”中取消审核！"_s;
    d.pendingSaveQuestion = u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n"
                            u"处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                            u"单据”面板中，进行修改及审核操作！"_s;
    // A saved return is printed from the pending or query tab, never by the save.
    d.printOnSave = false;

    d.explanation = {u"说明："_s, u"“待审核”的采购单只有变成“已审核”状态后，"_s,
                     u"才能使库存量、账务等信息发生变化。“已审核”状态"_s,
                     u"的单据不允许再修改，“待审核”的允许修改。"_s};
    d.pendingLinesGrid = {u"cxGrid22View"_s,
                          {counted(u"gl_djh"_s, u"单据号"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
                           text(u"g_name"_s, u"商品名称"_s, 150), text(u"dw_name"_s, u"单位"_s, 50),
                           text(u"gg_name"_s, u"规格型号"_s), text(u"color_name"_s, u"颜色"_s, 60),
                           money(u"th_dj"_s, u"单价"_s, false), quantity(u"th_sl"_s, u"数量"_s),
                           money(u"th_zje"_s, u"总金额"_s), text(u"t_ph"_s, u"备注"_s, 100),
                           text(u"a_name"_s, u"操作员"_s, 60)},
                          {u"th_dj"_s, u"th_zje"_s}};
    d.pendingPopup = {{u"btnRView"_s, u"查看单据(&Y)"_s, u"btn_ChaKan2"_s},
                      {u"btnRCheck"_s, u"审核单据(&Z)"_s, u"reviewOne"_s}};
}

} // namespace Frames
