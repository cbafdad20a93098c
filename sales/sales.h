#pragma once

namespace Sales {

// Registers the sales windows with the FormRegistry.
void registerForms();

} // namespace Sales
