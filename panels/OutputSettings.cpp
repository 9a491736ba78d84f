/*
 * Keeps each output's shown state and dynamics gains, and writes every change both into the device
 * element's effect blocks under TESSORA and into the OutputSelection records. The constructor
 * lists the speaker presets and copies missing single-band, delay and limiter blocks from the
 * device template. restore then reads the records, and replay, run later, writes them into the
 * blocks again. Edits go through choosePreset, setDynamics, setDelay, setLimit and runCustomEq;
 * setDelay, setLimit and finishChange end in setUIXmlFromComponents so the records mirror the
 * state. keepAsSaved and differsFromSaved compare snapshots of the records and the custom EQ
 * blocks.
 */
#include "panels/OutputSettings.h"

#include "model/PlainInteger.h"
#include "model/XmlHelper.h"

namespace
{
constexpr int korva70TypeId = 2;

constexpr int delayTimeId = 0;
constexpr int voltageLimitId = 7;

// At 48 samples per ms, the 6143-sample ceiling is about 127.98 ms.
constexpr int samplesPerMs = 48;
constexpr int maxDelaySamples = 6143;

// Record ids per tag: a ComboBox record's id is the output itself, while CheckBox, Delay and Apm
// records add these offsets, so output 1's delay record has id 9.
constexpr int delayRecordOffset = 8;
constexpr int dynamicsRecordOffset = 4;
constexpr int limitRecordOffset = 12;

/** Where a bar slider of that range and step would put the value. */
double snapToSlider (double value, double maximum, double step)
{
    // A NaN or infinite value becomes 0. Otherwise the value rounds to the nearest step and is
    // clamped, so 12.34 with step 0.1 gives 12.3 and a negative value gives 0.
    if (! std::isfinite (value))
        return 0.0;

    return juce::jlimit (0.0, maximum, step * std::floor (value / step + 0.5));
}

/** A number kept in OutputSelection, or the fallback when it is missing or no number. */
double readNumber (const juce::XmlElement& record, const juce::String& attribute, double fallback)
{
    const auto text = record.getStringAttribute (attribute).trim();

    // Any character besides digits, signs, a point or an exponent, such as the unit in "12 ms",
    // makes the text unreadable and yields the fallback.
    if (text.isEmpty() || ! text.containsOnly ("+-.0123456789eE"))
        return fallback;

    const auto value = text.getDoubleValue();
    // Digits that overflow, as in 1e999, parse to infinity and also yield the fallback.
    return std::isfinite (value) ? value : fallback;
}

juce::String blockName (const char* prefix, int output)
{
    // Output 0 with Delay gives "Delay1 Preset"; block names count outputs from 1.
    return prefix + juce::String (output + 1) + " Preset";
}
} // namespace

// The output count is clamped to 0..maxOutputs, so a device reporting more outputs gets only
// maxOutputs of them.
OutputSettings::OutputSettings (juce::XmlElement& device, BinaryXmlWrapper& templates, const DeviceInfo& info, juce::XmlElement& selection)
    : m_device (device),
      m_selection (selection),
      m_is70V (info.getTypeId() == korva70TypeId),
      m_numOutputs (juce::jlimit (0, maxOutputs, info.getOutputs())),
      m_presets (templates.GetArrayOf (SpeakerPresets))
{
    if (m_presets != nullptr)
    {
        for (const auto* preset : *m_presets)
        {
            const auto id = ParsePlainInteger (preset->getStringAttribute ("Id")).value_or (0);
            const auto name = preset->getStringAttribute ("Name");

            const auto listed = std::any_of (m_presetItems.begin(), m_presetItems.end(), [id] (const PresetItem& item)
                                             { return item.id == id; });

            // Presets without a positive id or a name are left out, and of several presets sharing
            // an id only the first is listed.
            if (id <= 0 || name.isEmpty() || listed)
                continue;

            m_presetItems.push_back ({ id, name });

            // Flat's dynamics block is kept for finishChange, which gives a custom EQ its gains
            // from it.
            if (name == "Flat")
                m_flatDynamics = XmlHelper::FindChildWithNameAndId (preset, "EFFECT", "VD31 Preset", "26");
        }
    }

    const auto* deviceTemplate = templates.GetDeviceTemplate (info.getTypeId());

    for (int output = 0; output < m_numOutputs; ++output)
    {
        for (auto block : { Block::singleBand, Block::delay, Block::limiter })
        {
            // Only absent blocks are copied in, so a device element that already has them keeps
            // its values.
            if (findBlock (block, output) != nullptr)
                continue;

            // The device template holds every block of its type, with neutral values.
            juce::XmlElement* missing = nullptr;

            if (block == Block::singleBand)
                missing = XmlHelper::FindFxWithNameAndId (deviceTemplate, blockName ("SingleBand", output), XmlHelper::m_SingleBandFxIds[output]);
            else if (block == Block::delay)
                missing = XmlHelper::FindFxWithNameAndId (deviceTemplate, blockName ("Delay", output), 88 + 2 * output);
            else
                missing = XmlHelper::FindFxWithNameAndId (deviceTemplate, blockName ("Apm", output), XmlHelper::m_apmFxIds[output]);

            XmlHelper::CopyFxXml (&m_device, missing);
        }

        // The maximum comes from the limiter block as it stands now, before any limit is written
        // into it.
        if (! m_is70V)
            setMaxVoltFromPreset (output);
    }
}

//==============================================================================
juce::XmlElement* OutputSettings::findBlock (Block block, int output) const
{
    if (! isOutput (output))
        return nullptr;

    // EQ and dynamics blocks are found by id alone, the others by name and id; an output outside
    // the device's range finds none.
    switch (block)
    {
        case Block::eq:
            return XmlHelper::FindFxWithId (&m_device, XmlHelper::m_eqFxIds[output]);
        case Block::dynamics:
            return XmlHelper::FindFxWithId (&m_device, XmlHelper::m_vd3FxIds[output]);
        case Block::singleBand:
            return XmlHelper::FindFxWithNameAndId (&m_device, blockName ("SingleBand", output), XmlHelper::m_SingleBandFxIds[output]);
        case Block::delay:
            return XmlHelper::FindFxWithNameAndId (&m_device, blockName ("Delay", output), 88 + 2 * output);
        case Block::limiter:
            return XmlHelper::FindFxWithNameAndId (&m_device, blockName ("Apm", output), XmlHelper::m_apmFxIds[output]);
    }

    return nullptr;
}

bool OutputSettings::replaceBlock (Block block, int output, const juce::XmlElement& replacement)
{
    auto* current = findBlock (block, output);
    // The replacement goes under TESSORA, so a current block placed elsewhere makes
    // replaceChildElement return false.
    auto* tessora = m_device.getChildByName ("TESSORA");

    if (current == nullptr || tessora == nullptr)
        return false;

    auto copy = std::make_unique<juce::XmlElement> (replacement);
    // The copy, not the caller's element, is patched and renamed, so the dialog keeps its own
    // block.
    XmlHelper::PatchFxXml (copy.get(), output);

    // A dialog's block made for another output must still land as this output's block.
    for (auto* attribute : { "Name", "Id" })
        if (current->hasAttribute (attribute))
            copy->setAttribute (attribute, current->getStringAttribute (attribute));

    return tessora->replaceChildElement (current, copy.release());
}

const juce::XmlElement* OutputSettings::findPreset (int presetId) const
{
    // An id of 0 or below never matches, so an unselected id finds no preset.
    if (m_presets != nullptr)
        for (const auto* preset : *m_presets)
            if (ParsePlainInteger (preset->getStringAttribute ("Id")) == presetId && presetId > 0)
                return preset;

    return nullptr;
}

//==============================================================================
void OutputSettings::restore()
{
    for (auto* record : m_selection.getChildWithTagNameIterator ("ComboBox"))
    {
        // ComboBox records use the output index as id; ids outside the device's outputs are
        // skipped.
        const auto output = record->getIntAttribute ("id");

        if (! isOutput (output))
            continue;

        auto& shown = m_outputs[(size_t) output];
        const auto selId = record->getIntAttribute ("SelId");
        // A custom selection keeps its recorded name with selectedId 0, and so does a SelId naming
        // no listed preset; only a listed preset shows its own Name.
        const auto* preset = selId != CustomPresetId ? findPreset (selId) : nullptr;

        if (selId == CustomPresetId)
            shown.lastAppliedId = CustomPresetId;

        shown.selectedId = preset != nullptr ? selId : 0;
        shown.text = preset != nullptr ? preset->getStringAttribute ("Name") : record->getStringAttribute ("Value");
        // Flags the output for replay, which writes its preset into the blocks once.
        m_restoredPreset[(size_t) output] = true;
    }

    // The stored gains come from the blocks before any switch writes them back, unless the
    // switch was off: the blocks then hold zero gains, and the record keeps the stored ones.
    for (int output = 0; output < m_numOutputs; ++output)
        GetCompressorGains (output, findBlock (Block::dynamics, output), findBlock (Block::singleBand, output));

    for (auto* record : m_selection.getChildWithTagNameIterator ("CheckBox"))
    {
        const auto output = record->getIntAttribute ("id") - dynamicsRecordOffset;

        if (! isOutput (output))
            continue;

        auto& shown = m_outputs[(size_t) output];
        // Any Value other than "On" counts as off.
        shown.dynamicsOn = record->getStringAttribute ("Value") == "On";

        if (! shown.dynamicsOn)
            m_dynamics[(size_t) output].readRecord (*record);

        // Writes the switch into the blocks at once, using the recorded gains when it is off.
        SetCompressorEnable (output, shown.dynamicsOn);
    }

    for (auto* record : m_selection.getChildWithTagNameIterator ("Delay"))
    {
        const auto output = record->getIntAttribute ("id") - delayRecordOffset;

        if (isOutput (output))
            m_outputs[(size_t) output].delayMs = snapToSlider (readNumber (*record, "Value", 0.0), maxDelayMs, delayStepMs);
    }

    for (auto* record : m_selection.getChildWithTagNameIterator ("Apm"))
    {
        const auto output = record->getIntAttribute ("id") - limitRecordOffset;

        if (! isOutput (output))
            continue;

        auto& shown = m_outputs[(size_t) output];
        // A missing or unreadable limit falls back to maxLimit, the highest value the slider
        // allows.
        shown.limit = snapToSlider (readNumber (*record, "Value", maxLimit), maxLimit, limitStep);

        // A negative recorded maximum is raised to 0.
        if (! m_is70V && record->hasAttribute ("Max"))
            shown.maximum = (float) juce::jmax (0.0, readNumber (*record, "Max", shown.maximum));
    }

    // A 70 V device shows every limit at maxLimit, whatever was recorded.
    if (m_is70V)
        for (auto& shown : m_outputs)
            shown.limit = maxLimit;

    // Adds the records still missing, such as an Apm record per output, and rewrites values that
    // changed.
    setUIXmlFromComponents();
}

bool OutputSettings::replay()
{
    bool replayed = false;

    for (int output = 0; output < m_numOutputs; ++output)
    {
        // exchange clears the flag, so a restored preset is replayed only once even if replay runs
        // again.
        if (! std::exchange (m_restoredPreset[(size_t) output], false))
            continue;

        // A listed preset is applied again from its template. A custom or unknown one has no
        // template, and finishChange still writes its gains, switch and limit.
        if (const auto presetId = m_outputs[(size_t) output].selectedId; presetId > 0)
            choosePreset (output, presetId);
        else
            finishChange (output, false);

        replayed = true;
    }

    for (int output = 0; output < m_numOutputs; ++output)
    {
        // A zero delay and a limit of maxLimit are skipped; they are also restore's fallbacks when
        // a record is missing.
        if (m_outputs[(size_t) output].delayMs != 0.0)
        {
            setDelay (output, m_outputs[(size_t) output].delayMs);
            replayed = true;
        }
    }

    for (int output = 0; output < m_numOutputs; ++output)
    {
        if (m_outputs[(size_t) output].limit != maxLimit)
        {
            setLimit (output, m_outputs[(size_t) output].limit);
            replayed = true;
        }
    }

    return replayed;
}

//==============================================================================
void OutputSettings::choosePreset (int output, int presetId)
{
    const auto* preset = findPreset (presetId);

    // An unknown id or output changes nothing, neither the records nor the blocks.
    if (! isOutput (output) || preset == nullptr)
        return;

    auto& shown = m_outputs[(size_t) output];
    shown.selectedId = presetId;
    shown.text = preset->getStringAttribute ("Name");
    shown.lastAppliedId = presetId;
    ComboBoxToXml ("ComboBox", shown.text, output, presetId);

    XmlHelper::PatchFromTemplateXml (&m_device, preset, output);

    const auto presetBlock = [preset] (const char* name, int id)
    { return XmlHelper::FindChildWithNameAndId (preset, "EFFECT", name, juce::String (id)); };

    // Preset templates hold their blocks under output 1's names and ids, hence index 0 whichever
    // output is being set.
    GetCompressorGains (output, presetBlock ("VD31 Preset", XmlHelper::m_vd3FxIds[0]), presetBlock ("SingleBand1 Preset", XmlHelper::m_SingleBandFxIds[0]));

    const auto* presetLimiter = XmlHelper::FindChildWithNameAndId (preset, "EFFECT", "Apm1 Preset", juce::String (XmlHelper::m_apmFxIds[0]));
    // Only a preset whose limiter carries the voltage parameter sets a new maximum.
    finishChange (output, XmlHelper::FindChildWithId (presetLimiter, "PARAMETER", voltageLimitId) != nullptr);
}

void OutputSettings::finishChange (int output, bool limiterReplaced)
{
    // A custom EQ has no dynamics of its own: the bands take Flat's.
    if (m_outputs[(size_t) output].lastAppliedId == CustomPresetId)
        GetCompressorGains (output, m_flatDynamics, nullptr);

    // Written after the gains are taken above, so for a custom EQ an on switch writes Flat's gains
    // rather than the previous preset's.
    SetCompressorEnable (output, m_outputs[(size_t) output].dynamicsOn);
    // Runs after the template patch, which may have brought the voltage parameter back into a 70 V
    // device's limiter.
    RemoveVplIf70V();

    // Only a preset or a custom limiter sets the maximum: once the limit is written, the block
    // holds the limit.
    if (limiterReplaced && ! m_is70V)
        setMaxVoltFromPreset (output);

    writeLimit (output);
    setUIXmlFromComponents();
}

void OutputSettings::setDynamics (int output, bool on)
{
    if (! isOutput (output))
        return;

    m_outputs[(size_t) output].dynamicsOn = on;
    // Writes the CheckBox record directly rather than through setUIXmlFromComponents; its id is
    // output + 4.
    ComboBoxToXml ("CheckBox", on ? "On" : "Off", output + dynamicsRecordOffset, 0);
    SetCompressorEnable (output, on);
}

void OutputSettings::setDelay (int output, double ms)
{
    if (! isOutput (output))
        return;

    // Milliseconds become samples by truncating the snapped ms times 48, clamped to 0..6143, so a
    // request past 6143 samples is cut to 6143.
    const auto samples = juce::jlimit (0, maxDelaySamples, (int) ((float) snapToSlider (ms, maxDelayMs, delayStepMs) * (float) samplesPerMs));
    // The shown delay is derived back from the samples so it matches what the block holds; 6143
    // samples map back to the snapped value of about 127.98 ms.
    m_outputs[(size_t) output].delayMs = snapToSlider ((float) samples / (float) samplesPerMs, maxDelayMs, delayStepMs);
    SetDelay (output, samples);
    setUIXmlFromComponents();
}

void OutputSettings::setLimit (int output, double volts)
{
    if (! isOutput (output))
        return;

    // Only the user's limit is snapped here; the block receives the total, in tenths of a volt.
    m_outputs[(size_t) output].limit = snapToSlider (volts, maxLimit, limitStep);
    writeLimit (output);
    setUIXmlFromComponents();
}

void OutputSettings::writeLimit (int output)
{
    // A total of 42.5 V is written as 425 tenths; the product is truncated, not rounded.
    SetLimiter (output, (int) ((float) m_outputs[(size_t) output].totalLimit() * 10.0f));
}

//==============================================================================
bool OutputSettings::runCustomEq (int output, EQDialog& dialog, EQDialogLauncher& launcher, juce::Component* centreAround)
{
    if (! isOutput (output))
        return false;

    const auto& shown = m_outputs[(size_t) output];
    const auto wasCustom = shown.lastAppliedId == CustomPresetId;
    // The output's shown state, gains, records and custom EQ blocks are kept so that a cancelled
    // or unchanged dialog can be undone.
    const auto before = keep (output);
    // writeLiveEq writes into this output while the dialog runs.
    m_customOutput = output;

    // The KORVA 70 keeps no user limit: its dialog offers none, and hands back none.
    dialog.setLimiterShown (! m_is70V);

    if (wasCustom)
    {
        dialog.setEQFromXml (findBlock (Block::eq, output), 0);
        dialog.setLimFromXml (findBlock (Block::limiter, output), 0);
        // The dialog takes the maximum in tenths, so 42.5 V becomes 425.
        dialog.setLimVal ((int) (shown.maximum * 10.0f));
    }
    else
    {
        // An output on a preset opens the dialog flat, not with the preset's EQ.
        dialog.setToFlat();
    }

    const auto confirmed = launcher.run (dialog, centreAround) != 0;

    // What the amplifier holds as the dialog closes: it followed the EQ live, and was sent the
    // output's records before.
    const SettingsSnapshot followed (m_selection, customEqBlocksOf (output));

    // Confirmed as it was, a custom EQ keeps its name even where the dialog writes it anew.
    const auto taken = confirmed && (! wasCustom || dialog.isEditedSinceLoad());

    if (taken)
        takeCustomEq (output, dialog);

    // Cancelling, or confirming settings whose steps and maximum equal the kept ones, restores the
    // kept output in full and undoes the live EQ writes.
    if (! taken || keepsTheSameSteps (before, output))
        putBack (output, before);

    // Compared with the state taken as the dialog closed, before takeCustomEq or putBack.
    // Cancelling after live edits gives true, since putBack changes the blocks the amplifier
    // followed.
    return followed.differsFrom (m_selection, customEqBlocksOf (output));
}

void OutputSettings::takeCustomEq (int output, EQDialog& dialog)
{
    auto& shown = m_outputs[(size_t) output];
    auto name = dialog.getPresetName();

    // A dialog that gives no name still records the output as Custom.
    if (name.isEmpty())
        name = "Custom";

    shown.selectedId = 0;
    shown.text = name;
    shown.lastAppliedId = CustomPresetId;
    ComboBoxToXml ("ComboBox", name, output, CustomPresetId);

    if (auto* eq = dialog.getEQXml())
        replaceBlock (Block::eq, output, *eq);

    auto* limiter = dialog.getLimXml();

    if (limiter != nullptr)
        replaceBlock (Block::limiter, output, *limiter);

    // A dialog limiter also sets the maximum in finishChange; without one, the old limiter block
    // and maximum stay.
    finishChange (output, limiter != nullptr);
}

SettingsSnapshot::Blocks OutputSettings::customEqBlocksOf (int first, int numOutputs) const
{
    SettingsSnapshot::Blocks blocks;

    // A missing block is pushed as null, so each output's slice holds one entry per customEqBlocks
    // item, in that order.
    for (auto output = first; output < first + numOutputs; ++output)
        for (auto block : customEqBlocks)
            blocks.push_back (findBlock (block, output));

    return blocks;
}

OutputSettings::KeptOutput OutputSettings::keep (int output) const
{
    return { m_outputs[(size_t) output], m_dynamics[(size_t) output], SettingsSnapshot (m_selection, customEqBlocksOf (output)) };
}

// Maximums compare in rounded tenths, so 42.49 and 42.5 both count as 425.
bool OutputSettings::keepsTheSameSteps (const KeptOutput& kept, int output) const
{
    // The maximum is the limiter's own, also where the lower limit is what its block holds.
    return ! kept.stored.blocksDifferFrom (customEqBlocksOf (output))
           && juce::roundToInt (kept.shown.maximum * 10.0f) == juce::roundToInt (m_outputs[(size_t) output].maximum * 10.0f)
           && kept.dynamics.keepsTheSameSteps (m_dynamics[(size_t) output]);
}

void OutputSettings::putBack (int output, const KeptOutput& kept)
{
    // In place: whatever finds a block finds it where it was.
    for (size_t index = 0; index < std::size (customEqBlocks); ++index)
        if (auto* block = findBlock (customEqBlocks[index], output); block != nullptr && kept.stored.getBlock (index) != nullptr)
            *block = *kept.stored.getBlock (index);

    // The whole OutputSelection is put back, the records of other outputs included, as they were
    // when keep was called.
    m_selection = kept.stored.getUiState();
    m_outputs[(size_t) output] = kept.shown;
    m_dynamics[(size_t) output] = kept.dynamics;
    // selectedId and text are derived again from the restored ComboBox record.
    showRecordOf (output);
}

void OutputSettings::showRecordOf (int output)
{
    auto& shown = m_outputs[(size_t) output];
    const auto* record = XmlHelper::FindChildWithId (&m_selection, "ComboBox", output);
    const auto selId = record != nullptr ? record->getIntAttribute ("SelId") : 0;
    const auto* preset = selId != CustomPresetId ? findPreset (selId) : nullptr;

    shown.selectedId = preset != nullptr ? selId : 0;
    // Without a record, the output shows no selection and an empty text.
    shown.text = preset != nullptr ? preset->getStringAttribute ("Name") : (record != nullptr ? record->getStringAttribute ("Value") : juce::String());
}

void OutputSettings::keepAsSaved()
{
    // Replaces any earlier baseline with the records and custom EQ blocks of all outputs.
    m_saved.emplace (m_selection, customEqBlocksOf (0, m_numOutputs));
}

bool OutputSettings::differsFromSaved() const
{
    // Reports a change as long as keepAsSaved was never called.
    return ! m_saved.has_value() || m_saved->differsFrom (m_selection, customEqBlocksOf (0, m_numOutputs));
}

bool OutputSettings::writeLiveEq (EQDialog& dialog)
{
    // replaceBlock runs only when takeLiveEdit returns true, and the result is true only when the
    // replacement lands.
    return dialog.takeLiveEdit (findBlock (Block::eq, m_customOutput)) && replaceBlock (Block::eq, m_customOutput, *dialog.getEQXml());
}

//==============================================================================
void OutputSettings::setMaxVoltFromPreset (int output)
{
    const auto* limit = XmlHelper::FindChildWithId (findBlock (Block::limiter, output), "PARAMETER", voltageLimitId);

    if (limit == nullptr)
        return;

    // StepValue holds tenths of a volt, so 425 gives a maximum of 42.5; a value that is no plain
    // integer leaves the maximum as it was.
    if (const auto tenths = ParsePlainInteger (limit->getStringAttribute ("StepValue").trim()))
        m_outputs[(size_t) output].maximum = (float) *tenths / 10.0f;
}

void OutputSettings::SetCompressorEnable (int output, bool on)
{
    if (isOutput (output))
        m_dynamics[(size_t) output].write (findBlock (Block::dynamics, output), findBlock (Block::singleBand, output), on);
}

void OutputSettings::GetCompressorGains (int output, const juce::XmlElement* dynamics, const juce::XmlElement* singleBand)
{
    if (isOutput (output))
        m_dynamics[(size_t) output].takeGains (dynamics, singleBand);
}

void OutputSettings::SetDelay (int output, int samples)
{
    if (auto* time = XmlHelper::FindChildWithId (findBlock (Block::delay, output), "PARAMETER", delayTimeId))
    {
        // 504 samples are written as "504 Smpl" with StepValue 504; an output without a delay
        // block or time parameter is skipped.
        time->setAttribute ("DisplayValue", juce::String (samples) + " Smpl");
        time->setAttribute ("StepValue", samples);
    }
}

void OutputSettings::SetLimiter (int output, int tenthsOfVolt)
{
    // A 70 V device has no user limit, so no limiter parameter is written.
    if (m_is70V)
        return;

    if (auto* limit = XmlHelper::FindChildWithId (findBlock (Block::limiter, output), "PARAMETER", voltageLimitId))
    {
        limit->setAttribute ("DisplayValue", juce::String ((float) tenthsOfVolt / 10.0f) + " Volt");
        limit->setAttribute ("StepValue", tenthsOfVolt);
    }
}

void OutputSettings::RemoveVplIf70V()
{
    if (! m_is70V)
        return;

    // Only the output-1 limiter is searched, by its fixed name and id.
    auto* limiter = XmlHelper::FindFxWithNameAndId (&m_device, "Apm1 Preset", XmlHelper::m_apmFxIds[0]);

    if (auto* limit = XmlHelper::FindChildWithId (limiter, "PARAMETER", voltageLimitId))
        limiter->removeChildElement (limit, true);
}

void OutputSettings::ComboBoxToXml (const juce::String& tag, const juce::String& value, int id, int selId)
{
    auto& record = XmlHelper::FindOrAddChildWithId (m_selection, tag, id);
    record.setAttribute ("Value", value);

    // Only ComboBox records carry SelId; CheckBox records get the Value alone.
    if (tag == "ComboBox")
        record.setAttribute ("SelId", selId);
}

void OutputSettings::setUIXmlFromComponents()
{
    // A value that did not change keeps its text, so that rewriting it is no change.
    const auto record = [this] (const char* tag, int id, double value, const juce::var& created)
    {
        auto* element = XmlHelper::FindChildWithId (&m_selection, tag, id);

        if (element == nullptr)
        {
            element = m_selection.createNewChildElement (tag);
            element->setAttribute ("id", id);
            element->setAttribute ("Value", created.toString());
        }
        else if (readNumber (*element, "Value", -1.0) != value)
        {
            // Values compare as numbers, so a recorded "12.30" standing for 12.3 keeps its text
            // and the snapshot sees no change; an unreadable one reads as -1 and is rewritten.
            element->setAttribute ("Value", value);
        }

        return element;
    };

    for (int output = 0; output < m_numOutputs; ++output)
    {
        const auto& shown = m_outputs[(size_t) output];
        auto& dynamics = XmlHelper::FindOrAddChildWithId (m_selection, "CheckBox", output + dynamicsRecordOffset);

        // Only a missing Value is filled in here; setDynamics writes it on every toggle.
        if (! dynamics.hasAttribute ("Value"))
            dynamics.setAttribute ("Value", shown.dynamicsOn ? "On" : "Off");

        m_dynamics[(size_t) output].writeRecord (dynamics);

        record ("Delay", output + delayRecordOffset, shown.delayMs, shown.delayMs);

        // A new Apm record starts at (int) maxLimit; an existing one follows the shown limit.
        auto* limit = record ("Apm", output + limitRecordOffset, shown.limit, (int) maxLimit);

        // The maximum is recorded on every pass for devices other than 70 V ones, and restore
        // reads it back from the Max attribute.
        if (! m_is70V)
            limit->setAttribute ("Max", juce::String (shown.maximum));
    }
}
