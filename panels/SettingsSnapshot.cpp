/*
 * Keeps a copy of a UI-state element and deep copies of effect blocks, and compares later values
 * with them: the UI state by equivalence with attribute order ignored, and each block by its
 * PARAMETER count and each parameter's StepValue, matched by Id.
 */
#include "panels/SettingsSnapshot.h"

#include "model/XmlHelper.h"

namespace
{
// Only PARAMETER children are counted, so other child elements of a block never affect the
// comparison.
int numParameters (const juce::XmlElement& block)
{
    int count = 0;

    for (auto* parameter : block.getChildWithTagNameIterator ("PARAMETER"))
    {
        juce::ignoreUnused (parameter);
        ++count;
    }

    return count;
}
} // namespace

SettingsSnapshot::SettingsSnapshot (const juce::XmlElement& uiState, const Blocks& blocks)
    : m_uiState (uiState)
{
    // Null entries stay null so that positions keep lining up with the Blocks later passed to
    // blocksDifferFrom.
    for (const auto* block : blocks)
        m_blocks.push_back (block != nullptr ? std::make_unique<juce::XmlElement> (*block) : nullptr);
}

bool SettingsSnapshot::differsFrom (const juce::XmlElement& uiState, const Blocks& blocks) const
{
    return ! uiState.isEquivalentTo (&m_uiState, true) || blocksDifferFrom (blocks);
}

bool SettingsSnapshot::blocksDifferFrom (const Blocks& blocks) const
{
    if (blocks.size() != m_blocks.size())
        return true;

    for (size_t index = 0; index < blocks.size(); ++index)
        if (! setsTheSameSteps (blocks[index], m_blocks[index].get()))
            return true;

    return false;
}

const juce::XmlElement* SettingsSnapshot::getBlock (size_t index) const
{
    return index < m_blocks.size() ? m_blocks[index].get() : nullptr;
}

bool SettingsSnapshot::setsTheSameSteps (const juce::XmlElement* a, const juce::XmlElement* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;

    // With equal counts, every parameter of a must be found in b by Id at the same step. For
    // example, a with Ids 1, 2 and b with 2, 1 at the same steps are alike, while an extra
    // parameter in b makes them differ.
    if (numParameters (*a) != numParameters (*b))
        return false;

    for (const auto* parameter : a->getChildWithTagNameIterator ("PARAMETER"))
    {
        const auto* other = XmlHelper::FindChildWithId (b, "PARAMETER", parameter->getIntAttribute ("Id", -1));

        if (other == nullptr || other->getStringAttribute ("StepValue") != parameter->getStringAttribute ("StepValue"))
            return false;
    }

    return true;
}
