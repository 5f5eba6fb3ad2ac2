// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the words and numbers of the engine's text formats.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The words between runs of separators, in order; isSeparator(char) tells a
// separator, since each format allows its own.
template <typename TIsSeparator>
std::vector<std::string_view> SplitWords(std::string_view text, TIsSeparator isSeparator)
{
    std::vector<std::string_view> words;
    for (std::size_t k = 0; k < text.size();) {
        if (isSeparator(text[k])) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        words.push_back(text.substr(k, end - k));
        k = end;
    }
    return words;
}

// A word of decimal digits only (leading zeros allowed, at most as many as a
// 64-bit count has) whose value is at most max; else nothing. Requires
// 0 <= max <= 100'000'000, so that reading stops before it could overflow.
constexpr std::optional<int> DecimalValue(std::string_view word, int max)
{
    if (word.empty() || word.size() > 20)
        return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > max)
            return std::nullopt;
    }
    return value;
}
