#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Finds, retargets and merges the effect blocks of a device's TESSORA preset element, and
    reads and writes the text fields of an application document.

    Preset content names its blocks and parameters with "Name" and "Id"; port labels and widget
    state use "id": lookups by id accept both. Blocks read back from an amplifier carry no
    "Name", so names are compared only where both elements carry one. Every function accepts
    null elements and then finds, changes or returns nothing.
*/
struct XmlHelper
{
    /** Effect Ids of the per-channel blocks, indexed by channel 0..3. */
    static constexpr int m_peqFxIds[4] = { 12, 14, 16, 18 };
    static constexpr int m_eqFxIds[4] = { 22, 24, 64, 66 };
    static constexpr int m_vd3FxIds[4] = { 26, 28, 68, 70 };
    static constexpr int m_apmFxIds[4] = { 34, 36, 72, 74 };
    static constexpr int m_SingleBandFxIds[4] = { 78, 80, 82, 84 };

    /** The first child with that tag whose integer "Id" (or else "id") equals id; a missing
        attribute counts as -1. */
    static juce::XmlElement* FindChildWithId (const juce::XmlElement* parent, const juce::String& tag, int id);

    /** FindChildWithId, or else a new last child of that tag with the attribute id: how the
        panels keep one record per widget in their UI-state elements. */
    static juce::XmlElement& FindOrAddChildWithId (juce::XmlElement& parent, const juce::String& tag, int id);

    /** The first child with that tag whose "Id" or "id" text equals idText and, when both the
        child and the query carry a name, whose "Name" or "name" text equals name. */
    static juce::XmlElement* FindChildWithNameAndId (const juce::XmlElement* parent, const juce::String& tag, const juce::String& name, const juce::String& idText);

    /** The EFFECT of root's TESSORA child with that name and Id. */
    static juce::XmlElement* FindFxWithNameAndId (const juce::XmlElement* root, const juce::String& name, int id);

    /** The EFFECT of root's TESSORA child with that Id. */
    static juce::XmlElement* FindFxWithId (const juce::XmlElement* root, int id);

    /** Turns a block written for channel 0 into the same block for channel ch (0..3), in place.
        Any other channel, and any block that is not per channel, is left as it is. */
    static void PatchFxXml (juce::XmlElement* fx, int ch);

    /** Merges a deep copy of fx into dstRoot's TESSORA: the block with fx's Id (and name) is
        updated parameter by parameter, parameters and blocks it lacks are appended, and
        parameters that fx does not name stay. */
    static void CopyFxXml (juce::XmlElement* dstRoot, const juce::XmlElement* fx);

    /** A copy of root (tag and children, no attributes) without the later children of that tag
        whose integer "Id" (missing: 0) repeats an earlier one. */
    static std::unique_ptr<juce::XmlElement> RemoveDuplicateTagIdPairs (const juce::XmlElement* root, const juce::String& tag);

    /** Deletes every child for which shouldGo is true and keeps the others in their order, in
        time linear in the number of children. shouldGo is asked once per child, in document
        order, while every child is still in place, so it may look at a child's neighbours;
        the children are removed only after the last answer. JUCE's removeChildElement searches the list from
        its start, so removing children of outside data one by one would take time growing with
        the square of their number. */
    static void RemoveChildrenIf (juce::XmlElement& parent, const std::function<bool (const juce::XmlElement&)>& shouldGo);

    /** RemoveChildrenIf for the children of that tag, whatever its case (as XmlElement::hasTagName
        and getChildByName compare). */
    static void RemoveChildrenWithTagName (juce::XmlElement& parent, const juce::String& tag);

    /** True when the first block of the preset root is "EQ1 Preset" and type is 2 (output EQ
        presets), or "PEQ1 Preset" and type is 6 (input EQ presets). */
    static bool ValidateFxType (juce::uint8 type, const juce::XmlElement* xml);

    /** Retargets a copy of every EFFECT of a TESSORA template to channel ch and merges it into
        dstRoot's TESSORA. False, and nothing changed, when the template is not a TESSORA element
        or dstRoot holds no TESSORA. */
    static bool PatchFromTemplateXml (juce::XmlElement* dstRoot, const juce::XmlElement* templateXml, int ch);

    /** Sets the text of root's child element tag, creating the child when it is missing. */
    static void SetTextElement (juce::XmlElement* root, const juce::String& tag, const juce::String& text);

    static void SetApplicationTitle (juce::XmlElement* root, const juce::String& text);
    static void SetApplicationAuthor (juce::XmlElement* root, const juce::String& text);
    static void SetApplicationDescription (juce::XmlElement* root, const juce::String& text);
    static void SetApplicationSvnRev (juce::XmlElement* root, int rev);

    /** The leading integer of the text of root's "SvnRevision" child; 0 when the child is
        missing or holds no number. */
    static int GetApplicationSvnRev (const juce::XmlElement* root);
};
