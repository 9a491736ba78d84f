// The old application of the GPI tests as the application list reads it: converted in memory,
// then written back once selected, so that the old settings are there for the GPI pages on
// every later reading too.

#include <gtest/gtest.h>

#include "model/RowItem.h"
#include "support/OldGpiApplication.h"
#include "support/TestSupport.h"

using amplora::test::gpiModifiersOf;
using amplora::test::OldGpiApplication;

namespace
{
/** Per device: "name: GPI1 [id:SelId ...] GPI2 [...] modifiers [...]". */
juce::String describeDevices (const juce::XmlElement& application)
{
    juce::StringArray devices;

    for (auto* device : application.getChildWithTagNameIterator ("Device"))
    {
        auto text = device->getStringAttribute ("name") + ":";

        for (auto* gpi : { "GPI1", "GPI2" })
        {
            juce::StringArray records;

            if (const auto* controlSelection = device->getChildByName ("ControlSelection"))
                if (const auto* element = controlSelection->getChildByName (gpi))
                    for (auto* record : element->getChildIterator())
                        records.add (record->getStringAttribute ("id") + ":" + record->getStringAttribute ("SelId"));

            text << " " << gpi << " [" << records.joinIntoString (" ") << "]";
        }

        devices.add (text + " modifiers [" + gpiModifiersOf (device->getChildByName ("TESSORA")).joinIntoString (" ") + "]");
    }

    return devices.joinIntoString ("\n");
}

struct SilentNotifier : RowItem::Notifier
{
    void ShowNotice (const juce::String&, const juce::String&) override {}
};
} // namespace

TEST (OldGpiApplicationFile, ConvertedOnReadingAndWrittenBackInTheCurrentForm)
{
    const amplora::test::ScopedTemporaryHome home;
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    const auto file = OldGpiApplication::write (*templates);
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE (file.loadFileAsData (oldBytes));

    // The settings the GPI pages turn back into modifiers and a MATRIXMOD; the modifiers the
    // old program made of them are gone.
    const juce::String converted = "Stage: GPI1 [0:3 1:15 2:4 7:12 8:9 9:10 10:11] GPI2 [0:2 1:5] modifiers []\n"
                                   "Foyer: GPI1 [0:6] GPI2 [0:1] modifiers []";

    RowItem row (file);
    ASSERT_TRUE (row.m_Converted);
    EXPECT_EQ (describeDevices (*row.m_Xml), converted);

    SilentNotifier notifier;
    ASSERT_EQ (row.backupIfConverted (notifier), RowItem::BackupResult::rewritten);

    RowItem reread (file);
    ASSERT_NE (reread.m_Xml, nullptr);
    EXPECT_FALSE (reread.m_Converted);
    EXPECT_EQ (describeDevices (*reread.m_Xml), converted);

    // The old program's blocks stay in the backup, byte for byte.
    juce::MemoryBlock backup;
    ASSERT_TRUE (file.withFileExtension ("old").loadFileAsData (backup));
    EXPECT_EQ (backup, oldBytes);
}
