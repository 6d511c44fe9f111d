#pragma once
// Random passwords from a length and up to four character classes, every character drawn
// from the process-wide secure random source.

#include <QString>

namespace tamsora {

// The character pools, in the order they are collected and joined.
inline constexpr char kLowerCasePool[] = "abcdefghijklmnopqrstuvwxyz";
inline constexpr char kUpperCasePool[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char kDigitPool[] = "0123456789";
// No space, quote, backslash, slash, backtick or tilde: they break shells, forms and URLs.
inline constexpr char kSymbolPool[] = "!@#$%^&*()_+-=[]{}|;:,.<>?";

struct PasswordGeneratorOptions {
    int length = 16;
    bool upperCase = true;
    bool lowerCase = true;
    bool digits = true;
    bool symbols = true;
};

// One character of each enabled class first (as far as the length allows), the rest from all
// enabled classes joined, then the whole shuffled, so every class is present whenever the
// length allows it. No class enabled, or a length below 1, gives "". Raises CryptoError when
// the secure random source fails.
QString generatePassword(const PasswordGeneratorOptions& options);

}  // namespace tamsora
