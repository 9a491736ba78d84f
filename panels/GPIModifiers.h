#pragma once

#include <juce_core/juce_core.h>

/** The MODIFIER blocks that the GPI pages place in a device's TESSORA preset element.

    A modifier lets a control (a level pot, a GPI's voltage, an RS232 command) drive one
    parameter of the Router block. Modifier slot s is the MODIFIER with Id 2s, named
    "Mod <s+1> Preset"; the GPI pages share slots 2 to 9 (slots 0 and 1 belong to the level
    pots). A slot is free when the preset holds no MODIFIER with its Id or when that modifier is
    disabled: its source (first PARAMETER) has StepValue -1 and reads "(disabled.1)".

    A GPI's modifiers are rebuilt on every change of its page: all of them are disabled, then the
    current choice is placed again in the lowest free slots. Disabled modifiers stay in place
    until their slot is reused, so the device always receives a full set of slots.

    Every function accepts a null preset and then changes nothing. */
namespace GPIModifiers
{
constexpr int firstSlot = 2;
constexpr int lastSlot = 9;
constexpr int disabledSource = -1;

/** The source StepValue of GPI 1 (index 0) and GPI 2 (index 1). */
constexpr int gpiSource (int gpiIndex) noexcept { return gpiIndex + 2; }

/** The source StepValues of the four RS232 controls (and one spare the amplifier reserves). */
constexpr int firstRS232Source = 6;
constexpr int lastRS232Source = 10;

/** Disables every modifier of preset whose source is GPI gpiIndex. */
void freeGPIModifiersInXml (juce::XmlElement* preset, int gpiIndex);

/** Disables every modifier of preset driven by an RS232 control. */
void freeRS232ModifiersInXml (juce::XmlElement* preset);

/** The lowest free slot of 2 to 9, or -1 when all hold live modifiers. A disabled modifier in
    the slot found is removed from preset: the caller appends the new one at the end. A
    MODIFIER without any PARAMETER drives nothing and counts as free too. */
int findFreeModifier (juce::XmlElement* preset);

/** Retargets a modifier from "Output Gain 1C".."4C" (13..16) to "Output Gain 1D".."4D"
    (17..20), the gains GPI 2 drives; any other target is left alone. */
void OutputGainCToD (juce::XmlElement* modifier);

/** The position of an output choice (bit k = output k+1) in the order of the GPI output-level
    targets, which is the four-output device's order; -1 for a mask it does not hold. */
int outputLevelTemplateIndex (juce::uint8 outputMask);

/** GPI gpiIndex's output-level modifiers: its old ones disabled, then, unless outputMask is 0
    (the GPI does another thing), the target template for those outputs placed in the lowest
    free slots, sourced from the GPI. What finds no free slot is not placed. */
void setOutLevelTSXml (juce::XmlElement* preset, int gpiIndex, juce::uint8 outputMask, const juce::OwnedArray<juce::XmlElement>* targetTemplates);

/** The four RS232 modifiers, which GPI 1's page alone maintains (RS232 takes both GPIs): the
    old ones disabled, then, when isRS232, the first RS232 template placed in the lowest free
    slots. On GPI 2's page this does nothing at all. */
void setRS232TSXml (juce::XmlElement* preset, int gpiIndex, bool isRS232, const juce::OwnedArray<juce::XmlElement>* rs232Templates);
} // namespace GPIModifiers
