#pragma once

#include <memory>
#include <vector>

#include <juce_core/juce_core.h>

/** What the amplifier stores of a setup panel's settings, kept at one moment so that the panel
    can tell later whether they changed: whether the document needs saving, or whether the
    amplifier is to be sent the device again.

    The amplifier keeps the panel's UI-state element as it is (in the settings document from
    which Get Settings shows the panel again) and, of the effect blocks, only the steps. So the
    element is compared whole, attribute order aside, and each block by the steps of its
    parameters, the texts that describe them aside. A value type. */
class SettingsSnapshot
{
public:
    /** Effect blocks in an order the panel keeps; null where the device has none. */
    using Blocks = std::vector<const juce::XmlElement*>;

    SettingsSnapshot (const juce::XmlElement& uiState, const Blocks& blocks);

    /** Whether the UI state or a block (in the order kept) holds other settings. */
    bool differsFrom (const juce::XmlElement& uiState, const Blocks& blocks) const;

    /** Whether a block (in the order kept) sets other steps, or is missing where one was kept
        (or the reverse). */
    bool blocksDifferFrom (const Blocks& blocks) const;

    const juce::XmlElement& getUiState() const noexcept { return m_uiState; }

    /** The copy of the block kept at that position; null where none was. */
    const juce::XmlElement* getBlock (size_t index) const;

    /** Whether two blocks set the amplifier alike: the same parameters (by Id) with the same
        steps, whatever texts describe them. Two missing blocks are alike. */
    static bool setsTheSameSteps (const juce::XmlElement* a, const juce::XmlElement* b);

private:
    juce::XmlElement m_uiState;
    std::vector<std::unique_ptr<juce::XmlElement>> m_blocks;
};
