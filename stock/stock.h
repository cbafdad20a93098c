#pragma once

// Stock movements: requisitions and their returns, production receipts and
// returns, stock taking.
namespace Stock {

// Registers the stock windows in the FormRegistry under the keys the main
// window opens.
void registerForms();

} // namespace Stock
