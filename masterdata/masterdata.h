#pragma once

// The master-data windows: the goods and their classes, pickers and editors
// of the code tables, the price chooser, and the dialogs of a goods' units,
// barcodes, ingredients and pictures.
namespace MasterData {

// Registers the master-data windows in the FormRegistry under the keys the
// main window's commands open (their class names), each kept for the run.
void registerForms();

} // namespace MasterData
