#pragma once

// The administration windows: operators, roles, password change, system
// settings, account sets with backup and restore, data clearing, the setup
// guide and the period settlement.
namespace Shell {

// Registers the administration windows in the FormRegistry under the keys
// the main window's commands open (their class names), each kept for the run.
void registerAdminForms();

} // namespace Shell
