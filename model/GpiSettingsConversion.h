#pragma once

#include <juce_core/juce_core.h>

/** Applications saved by revisions 415 to 529 keep a device's GPI settings in an older, flat
    form: ControlSelection holds ComboBox children directly (id 0 and 2 the function of GPI 1
    and 2, ids 1 and 3 their mode). This rewrites one Device element of such a file, in place,
    into ControlSelection/GPI1 and GPI2, and removes the GPI-driven MODIFIER blocks from its
    TESSORA, which the GPI page writes anew from the converted settings. */
namespace GpiSettingsConversion
{
/** The MODIFIER Ids that GPI functions own (level targets, RS232 and source selector). */
constexpr int FirstGpiModifierId = 4;
constexpr int LastGpiModifierId = 46;

/** Converts one Device element and returns true; returns false, touching nothing, for a
        null device or one already in the current form (ControlSelection holds GPI1 or GPI2).
        A ControlSelection without ComboBox children gives both GPIs "No Function"; a missing
        ControlSelection or TESSORA is skipped and the other part still converted. */
bool ConvertFromRev529ControlSelection (juce::XmlElement* device);
} // namespace GpiSettingsConversion
