/*
 * Ranks how typed words match a name and evaluates calculator expressions. words splits the folded
 * query at spaces. substringTier grades each word with wordTier and keeps the worst grade.
 * subsequenceSpan measures the tightest greedy run of letters for near misses. calculate caps the
 * length, runs a one-shot Parser over the QString and drops results that are not finite, and
 * formatResult prints the value. The Parser keeps a cursor, a nesting depth and a flag set by any
 * binary operator, and its methods call each other in precedence order: sum, product, unary,
 * power, primary.
 */
#include "launcher/VESmartMatch.h"

#include <cmath>
#include <cstring>

namespace VESmartMatch {
namespace {

// Bytes of 0x80 and above count as word bytes, so the lead and continuation bytes of a UTF-8
// character never mark a word boundary.
bool isWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// Checks the first occurrence for the prefix case, then walks each later occurrence for one
// preceded by a non-word byte. For name "foo bar" and word "bar", the byte before index 4 is a
// space, giving kWordStart; in "foobar" it is 'o', giving kSubstring. An empty word is found at 0
// and so counts as a prefix.
int wordTier(std::string_view name, std::string_view word)
{
    size_t at = name.find(word);
    if (at == std::string_view::npos)
        return kNoMatch;
    if (at == 0)
        return kPrefix;
    for (; at != std::string_view::npos; at = name.find(word, at + 1))
        if (!isWordByte(name[at - 1]))
            return kWordStart;
    return kSubstring;
}

// A recursive-descent parser over the expression's characters.
class Parser {
public:
    // Holds a reference to the text, so a Parser must not outlive it; calculate builds and uses
    // one within a single expression.
    explicit Parser(const QString& text) : mText(text) {}
    std::optional<double> parse()
    {
        const std::optional<double> value = sum();
        skipSpaces();
        // The whole input must be consumed and at least one binary operator seen: "5", "-5" and
        // "(5)" all yield a value yet return none here.
        if (!value || mAt != mText.size() || !mOperator)
            return std::nullopt;
        return value;
    }

private:
    void skipSpaces()
    {
        while (mAt < mText.size() && mText[mAt].isSpace())
            ++mAt;
    }
    bool take(char c)
    {
        skipSpaces();
        if (mAt < mText.size() && mText[mAt] == QLatin1Char(c)) {
            ++mAt;
            return true;
        }
        return false;
    }
    std::optional<double> sum()
    {
        std::optional<double> left = product();
        while (left) {
            if (take('+')) {
                mOperator = true;
                const auto right = product();
                // A failed right operand turns the running value into none, which ends the loop.
                left = right ? std::optional(*left + *right) : std::nullopt;
            } else if (take('-')) {
                mOperator = true;
                const auto right = product();
                left = right ? std::optional(*left - *right) : std::nullopt;
            } else {
                break;
            }
        }
        return left;
    }
    std::optional<double> product()
    {
        std::optional<double> left = unary();
        while (left) {
            if (take('*')) {
                mOperator = true;
                const auto right = unary();
                left = right ? std::optional(*left * *right) : std::nullopt;
            } else if (take('/')) {
                mOperator = true;
                const auto right = unary();
                // Division by zero yields none instead of an infinity.
                left = right && *right != 0 ? std::optional(*left / *right) : std::nullopt;
            } else {
                break;
            }
        }
        return left;
    }
    std::optional<double> unary()
    {
        // Each leading sign adds one nesting level, shared with parentheses in primary, so more
        // than 200 levels in total fails the parse.
        if (++mDepth > 200)
            return std::nullopt; // no stack for a wall of signs or parentheses
        std::optional<double> value;
        if (take('-')) {
            value = unary();
            if (value)
                value = -*value;
        } else if (take('+')) {
            value = unary();
        } else {
            value = power();
        }
        --mDepth;
        return value;
    }
    std::optional<double> power()
    {
        const std::optional<double> base = primary();
        if (!base || !take('^'))
            return base;
        mOperator = true;
        const std::optional<double> exponent = unary(); // right to left: 2^3^2 is 2^9
        if (!exponent)
            return std::nullopt;
        return std::pow(*base, *exponent);
    }
    std::optional<double> primary()
    {
        if (take('(')) {
            if (++mDepth > 200)
                return std::nullopt;
            const std::optional<double> value = sum();
            --mDepth;
            if (!value || !take(')'))
                return std::nullopt;
            return value;
        }
        skipSpaces();
        const qsizetype start = mAt;
        // The integer part accepts only ASCII digits, which isDigit alone would not ensure.
        while (mAt < mText.size() && (mText[mAt].isDigit() && mText[mAt].unicode() < 0x80))
            ++mAt;
        if (mAt < mText.size() && mText[mAt] == QLatin1Char('.')) {
            ++mAt;
            while (mAt < mText.size() && mText[mAt].unicode() >= '0' && mText[mAt].unicode() <= '9')
                ++mAt;
        }
        // Rejects no digits at all and a lone point; ".5" and "5." are accepted.
        if (mAt == start || (mAt == start + 1 && mText[start] == QLatin1Char('.')))
            return std::nullopt;
        // An exponent is consumed only when digits follow e and its optional sign. In "2e" the
        // cursor stops before e, and parse then fails because text is left over.
        if (mAt < mText.size() && (mText[mAt] == QLatin1Char('e') || mText[mAt] == QLatin1Char('E'))) {
            qsizetype exponent = mAt + 1;
            if (exponent < mText.size() && (mText[exponent] == QLatin1Char('+') || mText[exponent] == QLatin1Char('-')))
                ++exponent;
            const qsizetype digits = exponent;
            while (exponent < mText.size() && mText[exponent].unicode() >= '0' && mText[exponent].unicode() <= '9')
                ++exponent;
            if (exponent > digits)
                mAt = exponent;
        }
        bool ok = false;
        const double value = mText.mid(start, mAt - start).toDouble(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }

    const QString& mText;
    qsizetype mAt = 0;
    int mDepth = 0;
    bool mOperator = false;
};

} // namespace

// Splits only at the ASCII space; runs of spaces and leading or trailing spaces make empty pieces,
// which are skipped, so " a  b " gives {"a", "b"}.
std::vector<std::string> words(std::string_view folded)
{
    std::vector<std::string> result;
    size_t at = 0;
    while (at < folded.size()) {
        const size_t space = folded.find(' ', at);
        const size_t end = space == std::string_view::npos ? folded.size() : space;
        if (end > at)
            result.emplace_back(folded.substr(at, end - at));
        at = end + 1;
    }
    return result;
}

// Example: name "visual editor" with words {"edit", "vis"} gives kWordStart for edit and kPrefix
// for vis, so the result is kWordStart. The first missing word returns at once, and an empty word
// list also gives kNoMatch.
int substringTier(std::string_view name, const std::vector<std::string>& words)
{
    int worst = kPrefix;
    for (const std::string& word : words) {
        const int tier = wordTier(name, word);
        if (tier == kNoMatch)
            return kNoMatch;
        worst = std::max(worst, tier);
    }
    return words.empty() ? kNoMatch : worst;
}

int subsequenceSpan(std::string_view name, std::string_view letters)
{
    if (letters.empty())
        return -1;
    int best = -1;
    // From each place of the first letter, the letters taken as early as they come.
    for (size_t start = name.find(letters.front()); start != std::string_view::npos;
         start = name.find(letters.front(), start + 1)) {
        size_t at = start + 1;
        size_t i = 1;
        for (; i < letters.size(); ++i) {
            at = name.find(letters[i], at);
            if (at == std::string_view::npos)
                break;
            ++at;
        }
        if (i < letters.size())
            break; // no later start finds them all either
        // at is one past the last matched letter, so the span counts both ends. In "axbab" with
        // "ab", start 0 gives 3, start 3 gives 2, and the result is 2; a single letter gives 1.
        const int span = static_cast<int>(at - start);
        if (best < 0 || span < best)
            best = span;
    }
    return best;
}

std::optional<double> calculate(const QString& text)
{
    if (text.size() > 512)
        return std::nullopt;
    const std::optional<double> value = Parser(text).parse();
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString formatResult(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    // Fifteen significant digits in the shorter of fixed or exponent form, so 0.1 + 0.2 prints as
    // 0.3.
    return QString::number(value, 'g', 15);
}

} // namespace VESmartMatch
