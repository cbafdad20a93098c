#pragma once

#include <QString>

// The operators' skins of the open account set: one jxc_skin row per
// operator (skin_name by a_name). Core stores names only; which names exist
// and how a skin is drawn is the window layer's.
namespace OperatorSkins {

// The skin of the first row (by id): what the main window shows until an
// operator logs in. "" when the table is empty.
QString firstStored();

// The operator's stored skin. An operator without one (no row, or a row with
// an empty name) is given `defaultSkin`, stored at once in a transaction of
// its own; a row with an empty name is rewritten rather than doubled.
QString skinOf(const QString &operatorName, const QString &defaultSkin);

// Stores the operator's chosen skin in his row, made when he has none. A Tx
// must be open.
void store(const QString &operatorName, const QString &skinName);

} // namespace OperatorSkins
