#pragma once
// The platform's open-link service: hands an address to the system's
// browser or store. Headless runs (and tests) log the address instead.

#include <string>

namespace hush::media {

// Only http, https and market addresses are opened; others are refused with
// a warning. Returns whether the address was handed on (or logged).
bool openLink(const std::string& address);
// Set by the program: true when no window exists.
void setOpenLinkHeadless(bool headless);

}  // namespace hush::media
