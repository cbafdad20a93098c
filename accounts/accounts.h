#pragma once

// The accounts and reports windows.
namespace Accounts {

// Registers the accounts and reports windows in the FormRegistry under the
// keys the main window's commands open (their class names), each kept for
// the run.
void registerForms();

} // namespace Accounts
