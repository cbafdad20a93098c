/*
 * Registers every form group in the FormRegistry in one fixed order; each group's register call
 * adds its own windows.
 */
#include "everyform.h"

#include "accounts.h"
#include "adminforms.h"
#include "masterdata.h"
#include "purchasing.h"
#include "sales.h"
#include "smallforms.h"
#include "stock.h"

void registerEveryForm()
{
    Shell::registerSmallForms();
    Shell::registerAdminForms();
    Purchasing::registerForms();
    MasterData::registerForms();
    Stock::registerForms();
    Accounts::registerForms();
    Sales::registerForms();
}
