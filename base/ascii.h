// Letters as the programs compare and show them: a to z and A to Z change case and every other
// byte stays as it is, whatever the locale.
#pragma once

#include <string>
#include <string_view>

constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiUpperCopy(std::string_view text);
std::string asciiLowerCopy(std::string_view text);

// Equal when the texts differ at most in the case of their letters a to z.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
