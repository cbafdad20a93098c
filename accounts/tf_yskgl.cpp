/*
 * Two ledger windows built from the receivables and payables PartyLedgerParts descriptors.
 */
#include "tf_yskgl.h"

TF_Yskgl::TF_Yskgl(QWidget *parent) : PartyLedgerWindow(PartyLedgerParts::receivables(), parent)
{
}

TF_Yfkgl::TF_Yfkgl(QWidget *parent) : PartyLedgerWindow(PartyLedgerParts::payables(), parent) {}
