/*
 * Maintains the GPI pages' MODIFIER blocks in a preset element. A GPI's or RS232's modifiers are
 * taken away by disableModifiers, which only rewrites each one's source parameter in place. New
 * ones are added by placeModifiers, which asks findFreeModifier for every copy and so reuses
 * disabled slots, lowest first. setOutLevelTSXml and setRS232TSXml both disable before they place,
 * so calling them after each change replaces the old modifiers rather than adding to them.
 */
#include "panels/GPIModifiers.h"

#include "model/XmlHelper.h"

namespace GPIModifiers
{
namespace
{
    const juce::String modifierTag ("MODIFIER");

    /** The order of the GPI output-level targets: every output choice of a four-output device. */
    constexpr juce::uint8 targetOrder[] = { 1, 2, 4, 8, 3, 5, 9, 6, 10, 12, 7, 11, 13, 14, 15 };

    /** The source parameter: a modifier's first PARAMETER; null for an empty one. */
    juce::XmlElement* sourceOf (const juce::XmlElement& modifier)
    {
        return modifier.getFirstChildElement();
    }

    int sourceStep (const juce::XmlElement& modifier)
    {
        const auto* source = sourceOf (modifier);
        // A source without a StepValue attribute reads as disabled, so findFreeModifier treats its
        // slot as free.
        return source != nullptr ? source->getIntAttribute ("StepValue", disabledSource) : disabledSource;
    }

    template <typename Predicate>
    void disableModifiers (juce::XmlElement* preset, Predicate drivenBy)
    {
        if (preset == nullptr)
            return;

        for (auto* modifier : preset->getChildWithTagNameIterator (modifierTag))
        {
            auto* source = sourceOf (*modifier);

            // Only the source is rewritten; the modifier keeps its Id and targets, so its slot
            // stays filled until findFreeModifier hands it out again.
            if (source != nullptr && drivenBy (source->getIntAttribute ("StepValue", disabledSource)))
            {
                source->setAttribute ("DisplayValue", "(disabled.1)");
                source->setAttribute ("StepValue", disabledSource);
            }
        }
    }

    /** Places a copy of each MODIFIER of the template in the lowest free slot, shaped by adapt,
        until the slots run out. */
    template <typename Adapt>
    void placeModifiers (juce::XmlElement& preset, const juce::XmlElement& modifierTemplate, Adapt adapt)
    {
        for (auto* modifier : modifierTemplate.getChildWithTagNameIterator (modifierTag))
        {
            // Asked again on each pass, since the previous copy now fills the slot found before; a
            // template with more modifiers than free slots is cut short.
            const auto slot = findFreeModifier (&preset);

            if (slot < 0)
                return;

            auto placed = std::make_unique<juce::XmlElement> (*modifier);
            // Slot 3, for example, becomes Id 6 and "Mod 4 Preset", the numbering findFreeModifier
            // looks up.
            placed->setAttribute ("Id", 2 * slot);
            placed->setAttribute ("Name", "Mod " + juce::String (slot + 1) + " Preset");
            adapt (*placed);
            preset.addChildElement (placed.release());
        }
    }
} // namespace

void freeGPIModifiersInXml (juce::XmlElement* preset, int gpiIndex)
{
    disableModifiers (preset, [source = gpiSource (gpiIndex)] (int step)
                      { return step == source; });
}

void freeRS232ModifiersInXml (juce::XmlElement* preset)
{
    disableModifiers (preset, [] (int step)
                      { return step >= firstRS232Source && step <= lastRS232Source; });
}

int findFreeModifier (juce::XmlElement* preset)
{
    if (preset == nullptr)
        return -1;

    for (int slot = firstSlot; slot <= lastSlot; ++slot)
    {
        auto* modifier = XmlHelper::FindChildWithId (preset, modifierTag, 2 * slot);

        if (modifier == nullptr)
            return slot;

        if (sourceStep (*modifier) == disabledSource)
        {
            // Removed rather than overwritten, so the caller can append a fresh copy and the Id is
            // free for it.
            preset->removeChildElement (modifier, true);
            return slot;
        }
    }

    return -1;
}

void OutputGainCToD (juce::XmlElement* modifier)
{
    auto* target = XmlHelper::FindChildWithId (modifier, "PARAMETER", 2);

    if (target == nullptr)
        return;

    const auto step = target->getIntAttribute ("StepValue");

    // Step 14 (Output Gain 2C) becomes 18, with the display text "Output Gain 2D".
    if (step >= 13 && step <= 16)
    {
        target->setAttribute ("DisplayValue", "Output Gain " + juce::String (step - 12) + "D");
        target->setAttribute ("StepValue", step + 4);
    }
}

int outputLevelTemplateIndex (juce::uint8 outputMask)
{
    for (int index = 0; index < (int) std::size (targetOrder); ++index)
        if (targetOrder[index] == outputMask)
            return index;

    return -1;
}

void setOutLevelTSXml (juce::XmlElement* preset, int gpiIndex, juce::uint8 outputMask, const juce::OwnedArray<juce::XmlElement>* targetTemplates)
{
    // Disabled before the checks, so a mask of 0 or a missing template still clears what this GPI
    // drove before.
    freeGPIModifiersInXml (preset, gpiIndex);

    if (preset == nullptr || outputMask == 0 || targetTemplates == nullptr)
        return;

    // An unknown mask gives index -1, for which OwnedArray returns null, so nothing is placed.
    const auto* targets = (*targetTemplates)[outputLevelTemplateIndex (outputMask)];

    if (targets == nullptr)
        return;

    const auto sourceText = "GPI " + juce::String (gpiIndex + 1) + " Pot        ";

    placeModifiers (*preset, *targets, [&] (juce::XmlElement& modifier)
                    {
                        if (auto* source = sourceOf (modifier))
                        {
                            source->setAttribute ("DisplayValue", sourceText);
                            source->setAttribute ("StepValue", gpiSource (gpiIndex));
                        }

                        if (gpiIndex == 1)
                            OutputGainCToD (&modifier); });
}

void setRS232TSXml (juce::XmlElement* preset, int gpiIndex, bool isRS232, const juce::OwnedArray<juce::XmlElement>* rs232Templates)
{
    if (gpiIndex != 0)
        return;

    freeRS232ModifiersInXml (preset);

    if (preset == nullptr || ! isRS232 || rs232Templates == nullptr || rs232Templates->isEmpty())
        return;

    placeModifiers (*preset, *rs232Templates->getFirst(), [] (juce::XmlElement&) {});
}
} // namespace GPIModifiers
