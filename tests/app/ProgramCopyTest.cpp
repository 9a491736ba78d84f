/*
 * Checks MakeProgramCopy against device documents parsed from XML text. The copy keeps only the
 * first EFFECT block for each Id and leaves the source document unchanged. A Password child comes
 * first and holds only the given hash when the hash is non-empty, and is dropped otherwise. A null
 * document gives no copy.
 */
#include <gtest/gtest.h>

#include "app/ProgramCopy.h"

namespace
{
std::unique_ptr<juce::XmlElement> device (const char* text)
{
    return juce::parseXML (juce::String (text));
}

// The TESSORA's third EFFECT repeats Id 1 and must be dropped, while the MODIFIER, also Id 1 but
// another tag, is kept.
const char* const deviceWithDuplicates =
    R"(<Device name="Hall" model="KORVA"><Password value="111"/><Input id="0" label="Mic"/>)"
    R"(<TESSORA Name="x"><EFFECT Id="1" Name="A"/><EFFECT Id="2" Name="B"/><EFFECT Id="1" Name="A again"/>)"
    R"(<MODIFIER Id="1"/></TESSORA></Device>)";
} // namespace

TEST (ProgramCopy, KeepsTheFirstEffectOfEachIdAndLeavesTheDocumentAlone)
{
    const auto document = device (deviceWithDuplicates);
    // Serialised before the call so any in-place change to the source shows up in the final
    // comparison.
    const auto before = document->toString();

    const auto copy = MakeProgramCopy (document.get(), {});

    ASSERT_NE (copy, nullptr);
    const auto* preset = copy->getChildByName ("TESSORA");
    ASSERT_NE (preset, nullptr);
    juce::StringArray names;
    for (auto* block : preset->getChildIterator())
        names.add (block->getTagName() + ":" + block->getStringAttribute ("Name"));
    EXPECT_EQ (names.joinIntoString (","), "EFFECT:A,EFFECT:B,MODIFIER:");
    EXPECT_EQ (document->toString(), before);
}

TEST (ProgramCopy, PasswordChildFollowsTheLockOnly)
{
    struct Case
    {
        const char* hash;
        const char* expectedFirstChild;
        int passwordChildren;
    };

    // With an empty hash the source's Password child goes, leaving Input first.
    for (const auto& c : { Case { "", "Input", 0 }, Case { "3735928559", "Password", 1 } })
    {
        SCOPED_TRACE (c.hash);
        const auto copy = MakeProgramCopy (device (deviceWithDuplicates).get(), c.hash);

        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getFirstChildElement()->getTagName(), c.expectedFirstChild);

        int count = 0;
        for (auto* child : copy->getChildWithTagNameIterator ("Password"))
        {
            ++count;
            EXPECT_EQ (child->getStringAttribute ("value"), c.hash);
            EXPECT_EQ (child->getNumAttributes(), 1);
        }
        EXPECT_EQ (count, c.passwordChildren);
    }
}

TEST (ProgramCopy, NullAndPresetlessDevices)
{
    EXPECT_EQ (MakeProgramCopy (nullptr, "1"), nullptr);

    // A document with no preset still yields a copy, here of exactly one child element.
    const auto copy = MakeProgramCopy (device (R"(<Device model="KORVA"/>)").get(), "42");
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getNumChildElements(), 1);
}
