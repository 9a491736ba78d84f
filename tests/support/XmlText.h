#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace amplora::test
{
/** The element of an XML text written in a test; fails the test when it does not parse. */
inline std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

/** The element as one line without header, for comparing documents as text. */
inline juce::String oneLine (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace amplora::test
