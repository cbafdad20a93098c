#pragma once

// The purchasing windows.
namespace Purchasing {

// Registers the purchasing windows in the FormRegistry under the keys the
// main window's commands open (their class names), each kept for the run
// but the review dialogs, made for each use.
void registerForms();

} // namespace Purchasing
