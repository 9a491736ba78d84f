#pragma once

#include "model/BinaryXmlWrapper.h"

#include <array>
#include <optional>

/** What a GPI page writes into the device's TESSORA preset element, as functions on the XML:
    the GPI's mode parameter in CONTROLS and, for a source selector, the GPI's MATRIXMOD block
    with the voltage interval and the matrix of each of its four positions. */
namespace GPIPresetEditing
{
/** What a GPI does: the function combo box's item id minus one. */
enum GPIFunction
{
    NoFunction = 0,
    OutputLevel = 1,
    SourceSelector = 2,
    MuteAll = 3,
    Wake = 4,
    RS232 = 5,
    NumFunctions = 6
};

constexpr int numPositions = 4;

/** GPI readings run 0 to 1023 (0 to 3.3 V); a position out of use is given 2048 (6.6 V). */
constexpr int maxReading = 1023;
constexpr int unusedReading = 2048;

/** Sets the GPI's mode PARAMETER (Id gpiIndex + 1) in the device's CONTROLS block from the
    function; its other attributes stay. False, and nothing written, when the TESSORA,
    CONTROLS or PARAMETER is missing or the function is unknown. */
bool SetControlsGPIMode (juce::XmlElement* device, int gpiIndex, int function);

/** A reading as the amplifier shows it: reading x 3.3 / 1024 with one decimal and "V". */
juce::String ReadingToVoltageText (int reading);

/** The lowest and highest reading at which a position's matrix applies. */
struct Interval
{
    int min = unusedReading;
    int max = unusedReading;

    bool operator== (const Interval& other) const noexcept { return min == other.min && max == other.max; }
};

/** The knob of each position: its value 0..1023, or nothing while the position is out of use. */
using KnobValues = std::array<std::optional<int>, numPositions>;

/** Splits the reading range among the knobs in use: along their rising values (equal values in
    position order), each interval ends halfway to the next knob, the lowest starts at 0 and the
    highest ends at 1023. Positions out of use, and an interval left empty by two knobs at 0,
    get 2048..2048. */
std::array<Interval, numPositions> IntervalsFromKnobs (const KnobValues& knobs);

/** The "Matrix Step" EFFECT of position 0..3 (Id 2, 4, 6, 8), found by Id; null if missing. */
juce::XmlElement* FindMatrixStep (const juce::XmlElement* matrixMod, int position);

/** The Id of a position's first gain PARAMETER: 3, 21, 39, 57. */
constexpr int matrixParamBase (int position) noexcept { return 3 + 18 * position; }

/** MATRIXMOD Id of a GPI: 20 for GPI 1, 22 for GPI 2. */
constexpr int matrixModId (int gpiIndex) noexcept { return 20 + 2 * gpiIndex; }

/** Appends a new MATRIXMOD for the GPI to the preset and returns it: the GPI source, then per
    position an "Interval Values" EFFECT (XMIN, XMAX) and a "Matrix Step" EFFECT copied from
    the first matrix preset, its parameters renumbered so that the Ids run 0 to 72. */
juce::XmlElement* CreateNewMatrixMod (juce::XmlElement& tessora, int gpiIndex, const BinaryXmlWrapper& templates);

/** Writes XMIN and XMAX of each position; a missing interval effect or parameter is skipped. */
void WriteIntervals (juce::XmlElement& matrixMod, const std::array<Interval, numPositions>& intervals);

/** One GPI's MATRIXMOD while its page exists: attached to the preset while the GPI is a
    source selector, parked in a private copy while it is not, so that choosing Source
    Selector again restores it, matrices and intervals included. */
class MatrixModSlot
{
public:
    /** Remembers the device's MATRIXMOD of that GPI as it is now, to tell later edits. */
    MatrixModSlot (juce::XmlElement& device, int gpiIndex, const BinaryXmlWrapper& templates);

    /** Puts the GPI's MATRIXMOD into the preset unless it is there: the parked copy, else the
        one the preset holds, else a new one. One lacking any "Matrix Step" effect is replaced
        by a new one. Returns the live element, null without a TESSORA. */
    juce::XmlElement* attach();

    /** Moves the live MATRIXMOD out of the preset into the parked copy. */
    void park();

    juce::XmlElement* getLive() const noexcept { return m_live; }

    /** True when a live MATRIXMOD's matrices differ from those the device held at
        construction, or the device held none. */
    bool matricesDifferFromStart() const;

    /** The live MATRIXMOD as it is now becomes the start that later edits are told from,
        also one made or replaced since construction; without a live one the start stays. */
    void startFromLive();

private:
    juce::XmlElement& m_device;
    const int m_gpiIndex;
    const BinaryXmlWrapper& m_templates;
    juce::XmlElement* m_live = nullptr;
    std::unique_ptr<juce::XmlElement> m_parked;
    std::unique_ptr<juce::XmlElement> m_atStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixModSlot)
};
} // namespace GPIPresetEditing
