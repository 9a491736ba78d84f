#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The value of a text that is a plain decimal integer of at most nine digits (an optional
    minus sign first), or nothing. Files from outside go through this rather than
    String::getIntValue, which takes "12abc" as 12 and wraps "4294967297" to 1. */
inline std::optional<int> ParsePlainInteger (const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    return text.getIntValue();
}
