#pragma once

#include <juce_core/juce_core.h>

/** Text as another program may write it: UTF-8 or UTF-16 of either byte order, with or
    without its byte-order mark. */
namespace TextEncodings
{
enum class Encoding
{
    utf8,
    utf16LittleEndian,
    utf16BigEndian
};

/** text in that encoding (characters beyond U+FFFF as surrogate pairs in UTF-16). */
juce::MemoryBlock Encode (const juce::String& text, Encoding encoding, bool withMark);

/** The bytes followed by two more: half a unit, a lone surrogate, a zero. */
juce::MemoryBlock WithBytes (juce::MemoryBlock bytes, juce::uint8 first, juce::uint8 second);

/** The bytes without their last count. */
juce::MemoryBlock WithoutLast (juce::MemoryBlock bytes, int count);
} // namespace TextEncodings
