#pragma once

// The windows of accounts and reports.
namespace Accounts {

// Registers the accounts and report windows in the FormRegistry under the
// keys the main window's commands open (their class names).
void registerForms();

} // namespace Accounts
