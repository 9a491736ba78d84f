/*
 * Implements XmlHelper's lookups and edits of TESSORA presets and application documents on
 * juce::XmlElement trees. Lookups accept both attribute cases. PatchFxXml renames a channel-1
 * block, or its router parameters, for another channel using the Id tables, and CopyFxXml merges
 * one block into a destination preset. PatchFromTemplateXml runs both on every EFFECT of a
 * template, patching each block before merging it. RemoveChildrenIf does tag-based removal in
 * linear time, the text setters share SetTextElement, and the revision reader clamps its number to
 * int.
 */
#include "model/XmlHelper.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace
{
/** Preset content writes "Id" and "Name"; port labels and widget state the lower-case forms. */
juce::String attributeOf (const juce::XmlElement& element, const char* upper, const char* lower)
{
    // When both forms are present the upper-case one wins; an element with neither yields an empty
    // string.
    return element.hasAttribute (upper) ? element.getStringAttribute (upper) : element.getStringAttribute (lower);
}

juce::String idTextOf (const juce::XmlElement& element) { return attributeOf (element, "Id", "id"); }
juce::String nameOf (const juce::XmlElement& element) { return attributeOf (element, "Name", "name"); }

bool hasIdText (const juce::XmlElement& element, const juce::String& idText)
{
    const auto hasUpper = element.hasAttribute ("Id");
    const auto hasLower = element.hasAttribute ("id");

    // With no id attribute at all only an empty query matches, so a query of "12" never finds such
    // an element.
    if (! hasUpper && ! hasLower)
        return idText.isEmpty();

    // Either form may match: an element with Id="12" and id="5" matches both "12" and "5".
    return (hasUpper && element.getStringAttribute ("Id") == idText)
           || (hasLower && element.getStringAttribute ("id") == idText);
}

/** Blocks and parameters read back from an amplifier carry no name: they match any name. */
bool hasMatchingName (const juce::XmlElement& element, const juce::String& name)
{
    const auto hasUpper = element.hasAttribute ("Name");
    const auto hasLower = element.hasAttribute ("name");

    // Otherwise a name is compared exactly, and either present form may equal it.
    if (name.isEmpty() || (! hasUpper && ! hasLower))
        return true;

    return (hasUpper && element.getStringAttribute ("Name") == name)
           || (hasLower && element.getStringAttribute ("name") == name);
}

// Skips text nodes such as whitespace between tags; null when the element has no child elements.
juce::XmlElement* firstChildTag (const juce::XmlElement& parent)
{
    for (auto* child : parent.getChildIterator())
        if (! child->isTextElement())
            return child;
    return nullptr;
}

// A per-channel block kind: the name its channel-1 form carries, the prefix of its renamed forms,
// and its Id for each channel 0..3.
struct ChannelBlock
{
    const char* firstChannelName;
    const char* prefix;
    const int (&ids)[4];
};

const ChannelBlock channelBlocks[] = {
    { "PEQ1 Preset", "PEQ", XmlHelper::m_peqFxIds },
    { "EQ1 Preset", "EQ", XmlHelper::m_eqFxIds },
    { "VD31 Preset", "VD3", XmlHelper::m_vd3FxIds },
    { "Apm1 Preset", "Apm", XmlHelper::m_apmFxIds },
    { "SingleBand1 Preset", "SingleBand", XmlHelper::m_SingleBandFxIds },
};

/** Router gains of channel 1 and the Ids of their channel-ch forms, ch + offset. */
struct RouterGain
{
    const char* firstChannelName;
    const char* namePrefix;
    const char* nameSuffix;
    // Added to the zero-based channel: for ch 1, "Output Gain 1B" becomes "Output Gain 2B" with Id
    // 1 + 9 = 10.
    int idOffset;
};

const RouterGain routerGains[] = {
    { "Input Gain 1", "Input Gain ", "", 0 },
    { "Output Gain 1A", "Output Gain ", "A", 4 },
    { "Output Gain 1B", "Output Gain ", "B", 9 },
    { "Output Gain 1C", "Output Gain ", "C", 13 },
    { "Output Gain 1D", "Output Gain ", "D", 17 },
};

// Writes the upper-case forms that preset content uses; any lower-case attributes are left as they
// are.
void renameParameter (juce::XmlElement& parameter, const juce::String& name, int id)
{
    parameter.setAttribute ("Name", name);
    parameter.setAttribute ("Id", id);
}
} // namespace

juce::XmlElement* XmlHelper::FindChildWithId (const juce::XmlElement* parent, const juce::String& tag, int id)
{
    if (parent == nullptr)
        return nullptr;

    // A missing attribute reads as -1, so a query of -1 also matches a child that carries neither
    // form.
    for (auto* child : parent->getChildWithTagNameIterator (tag))
        if (child->getIntAttribute ("Id", -1) == id || child->getIntAttribute ("id", -1) == id)
            return child;

    return nullptr;
}

juce::XmlElement& XmlHelper::FindOrAddChildWithId (juce::XmlElement& parent, const juce::String& tag, int id)
{
    if (auto* existing = FindChildWithId (&parent, tag, id))
        return *existing;

    // The new child is appended after the existing ones and carries only the lower-case "id" that
    // widget state uses.
    auto* added = parent.createNewChildElement (tag);
    added->setAttribute ("id", id);
    return *added;
}

juce::XmlElement* XmlHelper::FindChildWithNameAndId (const juce::XmlElement* parent, const juce::String& tag, const juce::String& name, const juce::String& idText)
{
    if (parent == nullptr)
        return nullptr;

    for (auto* child : parent->getChildWithTagNameIterator (tag))
        if (hasIdText (*child, idText) && hasMatchingName (*child, name))
            return child;

    return nullptr;
}

juce::XmlElement* XmlHelper::FindFxWithNameAndId (const juce::XmlElement* root, const juce::String& name, int id)
{
    // A root without a TESSORA child gives a null parent, which FindChildWithNameAndId turns into
    // null.
    return root != nullptr ? FindChildWithNameAndId (root->getChildByName ("TESSORA"), "EFFECT", name, juce::String (id)) : nullptr;
}

juce::XmlElement* XmlHelper::FindFxWithId (const juce::XmlElement* root, int id)
{
    return root != nullptr ? FindChildWithId (root->getChildByName ("TESSORA"), "EFFECT", id) : nullptr;
}

void XmlHelper::PatchFxXml (juce::XmlElement* fx, int ch)
{
    // The Id tables hold four channels; anything else would index past them.
    if (fx == nullptr || ch < 0 || ch > 3)
        return;

    const auto name = fx->getStringAttribute ("Name");
    // The one-based number that names use: ch 0 gives "1".
    const auto channel = juce::String (ch + 1);

    // Router blocks keep their own name and Id; only their channel-1 parameters are renamed and
    // renumbered.
    if (name == "Router Preset")
    {
        for (auto* parameter : fx->getChildIterator())
            for (const auto& gain : routerGains)
                if (parameter->getStringAttribute ("Name") == gain.firstChannelName)
                    renameParameter (*parameter, gain.namePrefix + channel + gain.nameSuffix, ch + gain.idOffset);
        return;
    }

    if (name == "Router1 Preset")
    {
        for (auto* parameter : fx->getChildIterator())
            if (parameter->getStringAttribute ("Name") == "Volume 1")
                renameParameter (*parameter, "Volume " + channel, ch);
        return;
    }

    // Other per-channel blocks are renamed as a whole: with ch 2, "EQ1 Preset" becomes "EQ3
    // Preset" with Id m_eqFxIds[2] = 64. Names matching no entry leave fx unchanged.
    for (const auto& block : channelBlocks)
    {
        if (name == block.firstChannelName)
        {
            fx->setAttribute ("Name", block.prefix + channel + " Preset");
            fx->setAttribute ("Id", block.ids[ch]);
            return;
        }
    }
}

void XmlHelper::CopyFxXml (juce::XmlElement* dstRoot, const juce::XmlElement* fx)
{
    if (dstRoot == nullptr || fx == nullptr)
        return;

    auto* tessora = dstRoot->getChildByName ("TESSORA");
    const auto idText = idTextOf (*fx);

    // A block without an Id has no place in the preset: the amplifier could not be sent it.
    if (tessora == nullptr || idText.isEmpty())
        return;

    const auto name = nameOf (*fx);
    // Under FindChildWithNameAndId's rules an unnamed block read back from the amplifier matches a
    // named block with the same Id, and the reverse.
    auto* target = FindChildWithNameAndId (tessora, fx->getTagName(), name, idText);

    // Merging a block into itself is skipped; the loop below would otherwise replace children of
    // the list it walks.
    if (target == fx)
        return;

    if (target == nullptr)
    {
        // An empty name is left out, so the new block keeps matching any name later.
        target = tessora->createNewChildElement (fx->getTagName());
        if (name.isNotEmpty())
            target->setAttribute ("Name", name);
        target->setAttribute ("Id", idText);
    }

    for (auto* source : fx->getChildIterator())
    {
        if (source->isTextElement())
            continue;

        // Parameters are matched the same way; one not found gets a placeholder child at the end,
        // which the copy replaces at once.
        auto* parameter = FindChildWithNameAndId (target, source->getTagName(), nameOf (*source), idTextOf (*source));
        if (parameter == nullptr)
            parameter = target->createNewChildElement (source->getTagName());

        // JUCE deletes the replaced child and puts the deep copy in its place, so matched
        // parameters keep their position and extra target parameters stay.
        target->replaceChildElement (parameter, new juce::XmlElement (*source));
    }
}

std::unique_ptr<juce::XmlElement> XmlHelper::RemoveDuplicateTagIdPairs (const juce::XmlElement* root, const juce::String& tag)
{
    if (root == nullptr)
        return nullptr;

    // Only root's tag name is taken; its attributes are not copied.
    auto result = std::make_unique<juce::XmlElement> (root->getTagName());
    std::set<int> seenIds;
    std::vector<const juce::XmlElement*> kept;

    for (auto* child : root->getChildIterator())
        if (! child->hasTagName (tag) || seenIds.insert (child->getIntAttribute ("Id", 0)).second)
            kept.push_back (child);

    // Appending walks the whole list each time: the copies go in at the front, last first.
    for (auto copied = kept.rbegin(); copied != kept.rend(); ++copied)
        result->prependChildElement (new juce::XmlElement (**copied));

    return result;
}

void XmlHelper::RemoveChildrenIf (juce::XmlElement& parent, const std::function<bool (const juce::XmlElement&)>& shouldGo)
{
    // Every child is asked once, where it stands among the others, before any is taken off.
    std::vector<bool> goes;
    goes.reserve ((size_t) parent.getNumChildElements());

    // Walks the linked list directly, so goes[i] holds the answer for the i-th child.
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        goes.push_back (shouldGo (*child));

    // When nothing goes the list is left untouched.
    if (std::find (goes.begin(), goes.end(), true) == goes.end())
        return;

    // Every child is taken off the front of the list, where JUCE finds it at once, and those
    // that stay go back in front, last first.
    std::vector<std::unique_ptr<juce::XmlElement>> kept;
    kept.reserve (goes.size());

    // Children come off the front in the order their answers were recorded, so each detached child
    // meets its own answer.
    for (const bool childGoes : goes)
    {
        auto* child = parent.getFirstChildElement();
        // false: JUCE does not delete the child; the unique_ptr takes it and frees it unless it is
        // kept.
        parent.removeChildElement (child, false);
        std::unique_ptr<juce::XmlElement> owned (child);

        if (! childGoes)
            kept.push_back (std::move (owned));
    }

    // Prepending in reverse restores the order: kept A, B, C go in as C, then B before it, then A.
    for (auto stays = kept.rbegin(); stays != kept.rend(); ++stays)
        parent.prependChildElement (stays->release());
}

void XmlHelper::RemoveChildrenWithTagName (juce::XmlElement& parent, const juce::String& tag)
{
    // As hasTagName compares, without its debug assertion on a case that differs: the tags
    // come from outside.
    RemoveChildrenIf (parent, [&tag] (const juce::XmlElement& child)
                      { return child.getTagName().equalsIgnoreCase (tag); });
}

bool XmlHelper::ValidateFxType (juce::uint8 type, const juce::XmlElement* xml)
{
    // Text nodes before the first block are skipped, so leading whitespace does not matter.
    auto* first = xml != nullptr ? firstChildTag (*xml) : nullptr;
    if (first == nullptr)
        return false;

    const auto name = first->getStringAttribute ("Name");
    // Any other type, or either name with the other type, gives false.
    return (type == 2 && name == "EQ1 Preset") || (type == 6 && name == "PEQ1 Preset");
}

bool XmlHelper::PatchFromTemplateXml (juce::XmlElement* dstRoot, const juce::XmlElement* templateXml, int ch)
{
    // Merging unretargeted channel-1 blocks for a channel that does not exist would overwrite
    // channel 1.
    if (templateXml == nullptr || ! templateXml->hasTagName ("TESSORA")
        || dstRoot == nullptr || dstRoot->getChildByName ("TESSORA") == nullptr
        || ch < 0 || ch > 3)
        return false;

    // Works on a copy so that PatchFxXml's renames leave the caller's template unchanged.
    juce::XmlElement copy (*templateXml);
    for (auto* block : copy.getChildWithTagNameIterator ("EFFECT"))
    {
        PatchFxXml (block, ch);
        // Each block is retargeted before it is merged, so CopyFxXml looks up and writes the
        // channel's own Id in dstRoot.
        CopyFxXml (dstRoot, block);
    }

    return true;
}

void XmlHelper::SetTextElement (juce::XmlElement* root, const juce::String& tag, const juce::String& text)
{
    if (root == nullptr)
        return;

    auto* child = root->getChildByName (tag);
    if (child == nullptr)
    {
        // A missing child is appended after the existing ones, holding just the text.
        root->createNewChildElement (tag)->addTextElement (text);
        return;
    }

    // Only the first child is looked at: a leading text node is rewritten in place and any later
    // text nodes stay, while a child that starts with an element gets the text put in front of it.
    auto* first = child->getFirstChildElement();
    if (first == nullptr)
        child->addTextElement (text);
    else if (first->isTextElement())
        first->setText (text);
    else
        child->prependChildElement (juce::XmlElement::createTextElement (text));
}

void XmlHelper::SetApplicationTitle (juce::XmlElement* root, const juce::String& text) { SetTextElement (root, "Title", text); }
void XmlHelper::SetApplicationAuthor (juce::XmlElement* root, const juce::String& text) { SetTextElement (root, "Author", text); }
void XmlHelper::SetApplicationDescription (juce::XmlElement* root, const juce::String& text) { SetTextElement (root, "Description", text); }
void XmlHelper::SetApplicationSvnRev (juce::XmlElement* root, int rev) { SetTextElement (root, "SvnRevision", juce::String (rev)); }

// Only the leading number counts: "12abc" gives 12, "99999999999" gives 2147483647, and text with
// no leading number gives 0.
int XmlHelper::GetApplicationSvnRev (const juce::XmlElement* root)
{
    auto* child = root != nullptr ? root->getChildByName ("SvnRevision") : nullptr;
    if (child == nullptr)
        return 0;

    // Parsed as 64 bits and clamped: JUCE's int parsing wraps, and a wrapped huge revision
    // could pass the revision gate.
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(),
                               child->getAllSubText().getLargeIntValue());
}
