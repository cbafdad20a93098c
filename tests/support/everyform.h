#pragma once

#include "accounts.h"
#include "adminforms.h"
#include "masterdata.h"
#include "purchasing.h"
#include "sales.h"
#include "smallforms.h"
#include "stock.h"

// Every form of the program in the FormRegistry, as the program registers
// them at start. A test that calls it links the subsystems' libraries.
inline void registerEveryForm()
{
    Shell::registerSmallForms();
    Shell::registerAdminForms();
    Purchasing::registerForms();
    MasterData::registerForms();
    Stock::registerForms();
    Accounts::registerForms();
    Sales::registerForms();
}
