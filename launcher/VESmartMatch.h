#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The matching of smart results, on case-folded UTF-8: typed words in any
// order, each ranked by where it lies in a name, near misses as subsequences,
// and the calculator's arithmetic.
namespace VESmartMatch {

// How well a name matches (lower is better).
enum Tier : int {
    kPrefix = 0,      // the name starts with the text
    kWordStart = 1,   // a word of the name starts with it
    kSubstring = 2,   // anywhere in the name
    kSubsequence = 3, // its letters in order, with others between
    kNoMatch = 100,
};

// The typed words (split at spaces; empty ones dropped).
std::vector<std::string> words(std::string_view folded);
// The worst tier among the words, each at its best place in the name; kNoMatch
// when a word is missing.
int substringTier(std::string_view name, const std::vector<std::string>& words);
// With the words' letters in order in the name: the length of the shortest
// stretch that holds them (the tighter, the better); -1 otherwise.
int subsequenceSpan(std::string_view name, std::string_view letters);

// The value of an arithmetic expression: numbers (decimal, with a fraction and
// an exponent), + - * / ^ (power, right to left), unary signs and parentheses;
// at least one operator. None for anything else, or a result that is not finite.
std::optional<double> calculate(const QString& text);
// The value as the calculator row shows it (without "= ").
QString formatResult(double value);

} // namespace VESmartMatch
