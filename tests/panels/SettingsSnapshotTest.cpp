/*
 * Checks which differences between a kept SettingsSnapshot and a device's current settings count
 * as a change. Records count whole: every attribute value matters, but the order of attributes
 * within an element does not. An effect block counts only by its parameters' Ids and StepValues.
 * Display text and the order of parameters are ignored, while a changed step, an added parameter,
 * a changed Id or a missing block all differ. blocksDifferFrom also reports a difference when the
 * list of channel blocks has another shape than the kept one.
 */
#include <gtest/gtest.h>

#include "panels/SettingsSnapshot.h"
#include "support/XmlText.h"

using amplora::test::parseXml;

namespace
{
// The settings as saved: two records, plus the one effect block that every case below is compared
// against.
constexpr auto keptRecords = R"(<OutputSelection><ComboBox id="0" Value="Custom" SelId="10000"/><Apm id="12" Value="30" Max="50"/></OutputSelection>)";
constexpr auto keptBlock = R"(<EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="0" StepValue="6" DisplayValue="Band"/><PARAMETER Id="1" StepValue="240" DisplayValue="0.0 dB"/></EFFECT>)";
} // namespace

TEST (SettingsSnapshot, RecordsCountWholeAndBlocksByTheirStepsOnly)
{
    struct Case
    {
        const char* what;
        const char* records;
        const char* block; ///< null: the device has no such block
        bool differs;
    };

    // Each case changes one thing against the kept settings; differs is the answer expected from
    // differsFrom.
    const Case cases[] = {
        { "as kept", keptRecords, keptBlock, false },
        { "records with their attributes in another order", R"(<OutputSelection><ComboBox SelId="10000" Value="Custom" id="0"/><Apm Max="50" id="12" Value="30"/></OutputSelection>)", keptBlock, false },
        { "a step described by another text", keptRecords, R"(<EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="0" StepValue="6" DisplayValue="Bell"/><PARAMETER Id="1" StepValue="240" DisplayValue="0 dB"/></EFFECT>)", false },
        { "parameters in another order", keptRecords, R"(<EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="1" StepValue="240"/><PARAMETER Id="0" StepValue="6"/></EFFECT>)", false },
        { "a record's maximum only", R"(<OutputSelection><ComboBox id="0" Value="Custom" SelId="10000"/><Apm id="12" Value="30" Max="40"/></OutputSelection>)", keptBlock, true },
        { "a record's name only", R"(<OutputSelection><ComboBox id="0" Value="Warm" SelId="10000"/><Apm id="12" Value="30" Max="50"/></OutputSelection>)", keptBlock, true },
        { "another step", keptRecords, R"(<EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="0" StepValue="6"/><PARAMETER Id="1" StepValue="300"/></EFFECT>)", true },
        { "a parameter more", keptRecords, R"(<EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="0" StepValue="6"/><PARAMETER Id="1" StepValue="240"/><PARAMETER Id="2" StepValue="19"/></EFFECT>)", true },
        { "a parameter under another Id", keptRecords, R"(<EFFECT Name="EQ1 Preset" Id="22"><PARAMETER Id="0" StepValue="6"/><PARAMETER Id="2" StepValue="240"/></EFFECT>)", true },
        { "the block gone", keptRecords, nullptr, true },
    };

    const auto records = parseXml (keptRecords);
    const auto block = parseXml (keptBlock);
    // The block list holds one entry per channel: the first channel has the block and the second
    // has none, so each case also passes a null second entry.
    const SettingsSnapshot kept (*records, { block.get(), nullptr });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto nowRecords = parseXml (c.records);
        // A null block text stands for a channel without that block; parseXml is never given null.
        const auto nowBlock = c.block != nullptr ? parseXml (c.block) : nullptr;

        // The kept snapshot is built once, so any case that wrongly alters it would make later
        // cases fail too.
        EXPECT_EQ (kept.differsFrom (*nowRecords, { nowBlock.get(), nullptr }), c.differs);
    }

    const auto another = parseXml (keptBlock);
    // Same length as kept, but the second channel now has a block where the snapshot recorded
    // none.
    EXPECT_TRUE (kept.blocksDifferFrom ({ block.get(), another.get() })) << "a block where the device had none";
    // A single entry against the two kept entries, so only the shape of the list differs.
    EXPECT_TRUE (kept.blocksDifferFrom ({ block.get() })) << "blocks of fewer channels";
}
