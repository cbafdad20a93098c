#pragma once

// Every form of the program in the FormRegistry, as the program registers
// them at start; the benchmarks and the tests that open every window
// register them the same way.
void registerEveryForm();
