#pragma once

#include <string>

namespace hostrune {

// Why a system call failed, in the program's language: the common causes by name, any other by its number.
// The C library's own texts are English (or whatever the locale makes them) and would break a Chinese sentence.
std::string systemErrorText(int errnoValue);

} // namespace hostrune
