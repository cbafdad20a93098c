#pragma once

// The master-data windows.
namespace MasterData {

// Registers the master-data windows in the FormRegistry under the keys the
// main window's commands open (their class names), each kept for the run.
void registerForms();

} // namespace MasterData
