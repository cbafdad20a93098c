#pragma once

#include "db/rows.h"

#include <QString>
#include <optional>

// The barcode label queue: goods waiting for labels, each with the number of
// labels to print (jxc_tm), and the label rows of the last print (jxc_txm).
// The queue is kept in the account set until its entries are deleted;
// printing never empties it.
//
// Every label row is built from its queue entry's own goods, so two goods
// that share a barcode each print their own labels, and a goods without a
// barcode prints its own name over an empty code.
//
// Checks return refusals and questions as data; the commands re-check
// inside their one transaction and throw Ledger::Refusal.
namespace Labels {

namespace Texts {
inline const QString codeEmpty = QStringLiteral("请输入商品编号！");
inline const QString noSuchGoods = QStringLiteral("系统中没有所查询的商品，请核对后输入！");
inline const QString accumulate = QStringLiteral("商品编号已经存在，是否累加条码数量？");
inline const QString countNotPositive = QStringLiteral("数量必须大于0！");
inline const QString confirmDelete = QStringLiteral("您确定要删除选中的商品条码吗？");
inline const QString entryGone = QStringLiteral("该记录已被删除！");
} // namespace Texts

// The queue in the order it was filled: id, g_sn, tm_sl and the goods'
// g_name, g_sptm, g_sj. An entry whose goods no longer exists is left out.
Db::Rows queue();

// The goods offered for the queue: enabled, with a barcode, not the
// discount placeholder; g_sn, g_name, g_jm, g_sptm, g_sj by code.
Db::Rows offeredGoods();

// What adding a typed code with a count would do.
struct AddCheck
{
    QString refusal;          // shown; nothing is added
    QString goodsSN;          // the goods' own code, found as typed or escaped
    std::optional<QString> question; // asked Yes/No when the goods is queued
};
// Any goods code is accepted, disabled goods and goods without a barcode
// included.
AddCheck checkAdd(const QString &typed, double count);

// Queues the goods with `count` labels, or adds `count` to its entry when
// it is queued and `accumulate` (the question answered Yes). One
// transaction. True when the queue changed: an entry that appeared since
// the check without the question answered is left alone.
bool add(const QString &goodsSN, double count, bool accumulate);

// "数量必须大于0！" for a count of 0 or less.
std::optional<QString> checkCount(double count);
// Sets the number of labels of the entry; one transaction.
void setCount(qint64 id, double count);

// Takes the goods off the queue; one transaction.
void remove(const QString &goodsSN);

// The labels of the queue, one row per label in queue order: id, tm_code
// (the goods' barcode), g_sn, g_name, dw_name, gg_name, color_name, g_sj.
// jxc_txm is emptied and refilled with the codes in the same transaction.
// An entry counts as its count rounded to a whole number; 0 or less prints
// nothing.
Db::Rows prepareLabels();

} // namespace Labels
