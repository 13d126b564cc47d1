#pragma once

namespace hostrune {

// The longest address and user name the program takes from a person or an import file. No real host needs more
// (a host name has at most 253 characters, a Windows user name with its domain far fewer), and far longer texts only
// slow every drawing of the list.
inline constexpr int kHostFieldMaxLength = 512;

} // namespace hostrune
