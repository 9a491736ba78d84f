#pragma once

#include <optional>

#include "model/BinaryXmlWrapper.h"
#include "model/DeviceInfo.h"
#include "panels/EQDialog.h"
#include "panels/OutputDynamics.h"
#include "panels/SettingsSnapshot.h"

/** What the output panel does to a Device element, without any widget. Per output: a speaker
    preset or a custom EQ and limiter, the OVLC dynamics switch, a delay and a peak-voltage
    limit. The settings live in the device's TESSORA blocks (what the amplifier receives) and
    are recorded in its OutputSelection element (what the panel shows):

    | record   | id          | attributes                                                 |
    |----------|-------------|------------------------------------------------------------|
    | ComboBox | output      | Value (text shown), SelId (preset Id, or CustomPresetId)   |
    | CheckBox | output + 4  | Value "On" or "Off"; the gains the switch writes when on   |
    |          |             | (OutputDynamics)                                           |
    | Delay    | output + 8  | Value, ms                                                  |
    | Apm      | output + 12 | Value (limit, Vpk), Max (the applied limiter's, Vpk)       |

    The amplifier is given the lower of the limit and the maximum of the applied preset or
    custom limiter, which is what the panel shows as the total. The maximum is kept in the
    record because the limiter block then holds the limit, not the maximum.

    The KORVA 70 drives a 70 V line: it has no user limit, and its first limiter block keeps
    no voltage limit.

    Everything here runs on the message thread; the Device element must outlive the object. */
class OutputSettings
{
public:
    static constexpr int maxOutputs = 4;
    static constexpr int CustomPresetId = 10000;

    static constexpr double maxDelayMs = 120.0;
    static constexpr double delayStepMs = 0.1;
    static constexpr double maxLimit = 50.0;
    static constexpr double limitStep = (double) 0.1f;

    /** The amplifier's own delay, added to the user's in the total. */
    static constexpr double latencyMs = 9.0;

    /** What one output shows. */
    struct Output
    {
        int selectedId = 0; ///< the preset item shown selected, 0 for none
        juce::String text; ///< what the preset box shows
        int lastAppliedId = 0; ///< the preset last applied, or CustomPresetId
        bool dynamicsOn = false;
        double delayMs = 0.0;
        double limit = maxLimit; ///< the user's limit, Vpk
        float maximum = (float) maxLimit; ///< the applied limiter's V Lim, Vpk

        double totalDelayMs() const { return delayMs + latencyMs; }
        double totalLimit() const { return limit <= maximum ? limit : (double) maximum; }
    };

    /** One entry of the preset list: a speaker preset with its Id. */
    struct PresetItem
    {
        int id;
        juce::String name;
    };

    /** Finds the output blocks of the device, copying a missing single-band, delay or limiter
        block from the template of its type, and reads the limiters' voltages. */
    OutputSettings (juce::XmlElement& device, BinaryXmlWrapper& templates, const DeviceInfo& info, juce::XmlElement& selection);

    int getNumOutputs() const noexcept { return m_numOutputs; }
    bool is70V() const noexcept { return m_is70V; }
    const Output& getOutput (int output) const { return m_outputs[(size_t) output]; }

    /** The OutputSelection element the settings are recorded in. */
    const juce::XmlElement& getSelection() const noexcept { return m_selection; }

    /** The speaker presets a preset box lists, in template order; presets without a name or
        an Id, or with an Id listed before, are left out. */
    const std::vector<PresetItem>& getPresetItems() const noexcept { return m_presetItems; }

    //==============================================================================
    /** Takes what OutputSelection records (records naming no output are ignored), writes each
        output's dynamics switch, and records every output's delay and limit. Run once, after
        construction. */
    void restore();

    /** Applies what restore() took, as the panel does once it is built: each recorded preset
        again, then each delay and limit that differs from its starting value. False when
        nothing was recorded. */
    bool replay();

    //==============================================================================
    /** The user chose a speaker preset. An Id that no listed preset has changes nothing. */
    void choosePreset (int output, int presetId);

    void setDynamics (int output, bool on);

    /** Takes the delay in whole samples; what the panel then shows is getOutput().delayMs. */
    void setDelay (int output, double ms);

    void setLimit (int output, double volts);

    /** "Custom...": loads the dialog (output mode) with the output's custom EQ and limiter,
        or with Flat when it has none, runs it, then takes what it shows (OK). Cancel, an OK
        on a custom EQ left as it was, and an OK that changes no step leave the output exactly
        as it was: its blocks, its record and what its box shows. On the KORVA 70 the dialog
        offers no limiter, and the output's stays as it is.

        Returns whether the amplifier is to be sent the device again: whether it would hold
        other settings than the document, that is whether the output's blocks now set other
        steps than when the dialog closed (the amplifier followed its EQ live) or
        OutputSelection changed (a custom EQ's record, or the maximum of its limiter). */
    bool runCustomEq (int output, EQDialog& dialog, EQDialogLauncher& launcher, juce::Component* centreAround = nullptr);

    /** While the dialog runs modally: when the user edited and its EQ sets other steps than
        the output's EQ block, it replaces that block, so the amplifier follows; true then. */
    bool writeLiveEq (EQDialog& dialog);

    /** Keeps what the outputs hold now as saved: OutputSelection and the steps of the blocks
        "Custom..." may change. */
    void keepAsSaved();

    /** Whether OutputSelection or the steps of those blocks differ from what keepAsSaved()
        kept, or nothing was kept. Texts alone that describe the same steps are no change, so a
        custom EQ confirmed back in a later run leaves nothing to save. */
    bool differsFromSaved() const;

    //==============================================================================
    /** The limiter's V Lim, volts, becomes the output's maximum; a missing parameter or an
        unreadable step leaves it. */
    void setMaxVoltFromPreset (int output);

    /** PARAMETER 5 of the output's dynamics block bypasses it or not; the band gains and the
        single-band gain get the stored gains (on) or the zero gains (off). */
    void SetCompressorEnable (int output, bool on);

    /** Keeps the gains the output's dynamics switch writes when on (OutputDynamics::takeGains). */
    void GetCompressorGains (int output, const juce::XmlElement* dynamics, const juce::XmlElement* singleBand);

    void SetDelay (int output, int samples);

    /** Nothing on the KORVA 70. */
    void SetLimiter (int output, int tenthsOfVolt);

    /** On the KORVA 70: its first limiter block loses its voltage limit. */
    void RemoveVplIf70V();

    /** Records one widget in OutputSelection (SelId for combo boxes only). */
    void ComboBoxToXml (const juce::String& tag, const juce::String& value, int id, int selId);

    /** Records every output's delay and limit. */
    void setUIXmlFromComponents();

private:
    enum class Block
    {
        eq,
        dynamics,
        singleBand,
        delay,
        limiter
    };

    /** The blocks of an output that "Custom..." may change. */
    static constexpr Block customEqBlocks[] = { Block::eq, Block::dynamics, Block::singleBand, Block::limiter };

    /** What "Custom..." may change of one output, kept while its dialog runs. */
    struct KeptOutput
    {
        Output shown;
        OutputDynamics dynamics;
        SettingsSnapshot stored; ///< OutputSelection and the output's customEqBlocks
    };

    juce::XmlElement* findBlock (Block block, int output) const;

    /** The customEqBlocks of the outputs from first on, output by output. */
    SettingsSnapshot::Blocks customEqBlocksOf (int first, int numOutputs = 1) const;
    KeptOutput keep (int output) const;
    bool keepsTheSameSteps (const KeptOutput& kept, int output) const;
    void putBack (int output, const KeptOutput& kept);
    void takeCustomEq (int output, EQDialog& dialog);
    bool replaceBlock (Block block, int output, const juce::XmlElement& replacement);
    const juce::XmlElement* findPreset (int presetId) const;
    void showRecordOf (int output);
    void finishChange (int output, bool limiterReplaced);
    void writeLimit (int output);
    bool isOutput (int output) const noexcept { return output >= 0 && output < m_numOutputs; }

    juce::XmlElement& m_device;
    juce::XmlElement& m_selection;
    const bool m_is70V;
    const int m_numOutputs;
    const juce::OwnedArray<juce::XmlElement>* m_presets;
    std::vector<PresetItem> m_presetItems;
    const juce::XmlElement* m_flatDynamics = nullptr;

    std::array<Output, maxOutputs> m_outputs;
    std::array<OutputDynamics, maxOutputs> m_dynamics;
    std::array<bool, maxOutputs> m_restoredPreset {};

    int m_customOutput = 0;
    std::optional<SettingsSnapshot> m_saved;

    JUCE_DECLARE_NON_COPYABLE (OutputSettings)
};
