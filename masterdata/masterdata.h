#pragma once

// The master-data forms: pickers and editors of the code tables, the price
// chooser, and the dialogs of a goods' units, barcodes, ingredients and
// pictures.
namespace MasterData {

// Registers every master-data form with FormRegistry::instance().
void registerForms();

} // namespace MasterData
