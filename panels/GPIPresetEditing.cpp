/*
 * Writes a GPI page's settings into the device's TESSORA XML: the GPI's mode parameter in
 * CONTROLS, and a MATRIXMOD block whose Ids come from small formulas shared by its creation,
 * lookup and interval writing. IntervalsFromKnobs turns knob values into per-position reading
 * ranges, which WriteIntervals stores as XMIN and XMAX. MatrixModSlot owns a MATRIXMOD while it is
 * parked and hands it back to the preset through attach(). It also keeps a copy, taken at
 * construction or by startFromLive(), that matricesDifferFromStart() compares the four matrix
 * steps against.
 */
#include "panels/GPIPresetEditing.h"

#include "model/XmlHelper.h"

namespace GPIPresetEditing
{
namespace
{
    // One row of controlsModes: the text and step written into the GPI's mode PARAMETER.
    struct ControlsMode
    {
        const char* displayValue;
        int stepValue;
    };

    // By GPIFunction: what the amplifier's GPI input does in that function.
    constexpr std::array<ControlsMode, NumFunctions> controlsModes { {
        { "No Func", 3 },
        { "ADC", 0 },
        { "ADC", 0 },
        { "Mute All", 1 },
        { "Wake Up", 2 },
        { "RS232", 4 },
    } };

    // Gain cross points per matrix step, four inputs by four outputs; it matches the id span that
    // matrixParamBase leaves before the next position's XMIN.
    constexpr int matrixGains = 16;

    juce::XmlElement* addParameter (juce::XmlElement& parent, const juce::String& name, int id)
    {
        auto* parameter = parent.createNewChildElement ("PARAMETER");
        parameter->setAttribute ("Name", name);
        parameter->setAttribute ("Id", id);
        return parameter;
    }

    /** The 16 gains of a new position: the first matrix preset's ("Default"), or every cross
    point off when the store holds none. */
    std::unique_ptr<juce::XmlElement> defaultMatrixStep (const BinaryXmlWrapper& templates)
    {
        // Only the first child of the first stored preset is copied; an empty store or a childless
        // preset falls through to the built gains.
        if (const auto* presets = templates.GetArrayOf (MatrixPresets); presets != nullptr && ! presets->isEmpty())
            if (const auto* effect = presets->getFirst()->getFirstChildElement())
                return std::make_unique<juce::XmlElement> (*effect);

        auto effect = std::make_unique<juce::XmlElement> ("EFFECT");
        for (int point = 0; point < matrixGains; ++point)
        {
            // The input index runs fastest: point 5 gives In2 to Out2 and point 6 gives In3 to
            // Out2. The Id is the point itself until CreateNewMatrixMod renumbers it.
            auto* parameter = addParameter (*effect, "In" + juce::String (point % 4 + 1) + " to Out" + juce::String (point / 4 + 1), point);
            parameter->setAttribute ("DisplayValue", "-30.5 dB");
            parameter->setAttribute ("StepValue", -61);
        }
        return effect;
    }

    void setReading (juce::XmlElement* parameter, int reading)
    {
        // A missing parameter is skipped, so WriteIntervals can pass its lookups on a missing
        // effect straight through.
        if (parameter == nullptr)
            return;

        parameter->setAttribute ("DisplayValue", ReadingToVoltageText (reading));
        parameter->setAttribute ("StepValue", reading);
    }

    bool holdsEveryMatrixStep (const juce::XmlElement& matrixMod)
    {
        // attach() discards a MATRIXMOD that fails this check, so FindMatrixStep on a live element
        // finds all four positions.
        for (int position = 0; position < numPositions; ++position)
            if (FindMatrixStep (&matrixMod, position) == nullptr)
                return false;

        return true;
    }
} // namespace

bool SetControlsGPIMode (juce::XmlElement* device, int gpiIndex, int function)
{
    // The function indexes controlsModes, so a value outside 0 to NumFunctions - 1 is refused
    // before the lookup.
    if (device == nullptr || ! juce::isPositiveAndBelow (function, NumFunctions))
        return false;

    auto* controls = device->getChildByName ("TESSORA") != nullptr
                         ? device->getChildByName ("TESSORA")->getChildByName ("CONTROLS")
                         : nullptr;
    // Mode parameters are numbered from 1, so GPI index 0 writes Id 1.
    auto* parameter = XmlHelper::FindChildWithId (controls, "PARAMETER", gpiIndex + 1);

    if (parameter == nullptr)
        return false;

    const auto& mode = controlsModes[(size_t) function];
    parameter->setAttribute ("DisplayValue", mode.displayValue);
    parameter->setAttribute ("StepValue", mode.stepValue);
    return true;
}

juce::String ReadingToVoltageText (int reading)
{
    // Worked example: a reading of 1023 gives 3.2967, shown as 3.3V.
    return juce::String (reading * 3.3 / 1024.0, 1) + "V";
}

std::array<Interval, numPositions> IntervalsFromKnobs (const KnobValues& knobs)
{
    // Positions in use, by rising value; a knob goes before the first one of greater value,
    // so equal values keep their position order.
    std::vector<int> order;
    for (int position = 0; position < numPositions; ++position)
    {
        if (! knobs[(size_t) position].has_value())
            continue;

        const auto value = *knobs[(size_t) position];
        const auto greater = std::find_if (order.begin(), order.end(), [&] (int other)
                                           { return *knobs[(size_t) other] > value; });
        order.insert (greater, position);
    }

    // Positions not assigned below keep the Interval default of unusedReading at both ends.
    std::array<Interval, numPositions> intervals;
    int previousMax = -1;

    for (size_t i = 0; i < order.size(); ++i)
    {
        const auto value = *knobs[(size_t) order[i]];
        const auto min = previousMax + 1;
        // Each boundary is one below the truncated midpoint between neighbours. With knobs of 100
        // at position 0, 500 at 1 and 300 at 3, the order is 0, 3, 1 and the intervals are 0..199,
        // 200..399 and 400..1023; position 2 stays 2048..2048.
        const auto max = i + 1 < order.size() ? (int) ((value + *knobs[(size_t) order[i + 1]]) * 0.5 - 1.0)
                                              : maxReading;
        previousMax = max;

        // Two knobs at 0 give a max of -1 below a min of 0, so the first keeps its unused interval
        // and the next still starts at 0.
        if (max >= min)
            intervals[(size_t) order[i]] = { min, max };
    }

    return intervals;
}

juce::XmlElement* FindMatrixStep (const juce::XmlElement* matrixMod, int position)
{
    return XmlHelper::FindChildWithId (matrixMod, "EFFECT", 2 * position + 2);
}

juce::XmlElement* CreateNewMatrixMod (juce::XmlElement& tessora, int gpiIndex, const BinaryXmlWrapper& templates)
{
    const auto number = juce::String (gpiIndex + 1);

    auto* matrixMod = tessora.createNewChildElement ("MATRIXMOD");
    matrixMod->setAttribute ("Name", "MatrixMod" + number);
    matrixMod->setAttribute ("Id", matrixModId (gpiIndex));

    auto* source = matrixMod->createNewChildElement ("EFFECT");
    // Id 0 keeps the source parameter clear of the position parameters, which start at Id 1.
    addParameter (*source, "GPI" + number, 0)->setAttribute ("StepValue", gpiIndex + 2);

    // Built once and copied for each position, so all four matrices start alike.
    const auto step = defaultMatrixStep (templates);

    for (int position = 0; position < numPositions; ++position)
    {
        const auto k = juce::String (position + 1);

        auto* interval = matrixMod->createNewChildElement ("EFFECT");
        interval->setAttribute ("Name", "Interval Values " + k);
        interval->setAttribute ("Id", 2 * position + 1);

        // XMIN and XMAX take Ids 18 * position + 1 and + 2, the same Ids WriteIntervals looks up:
        // 19 and 20 for position 1.
        for (auto [name, offset] : { std::pair { "XMIN", 1 }, std::pair { "XMAX", 2 } })
        {
            auto* parameter = addParameter (*interval, name, 18 * position + offset);
            parameter->setAttribute ("DisplayValue", "0");
            parameter->setAttribute ("StepValue", 256);
        }

        // Ownership of the raw copy passes to matrixMod at addChildElement.
        auto* gains = new juce::XmlElement (*step);
        gains->setAttribute ("Name", "Matrix Step " + k);
        gains->setAttribute ("Id", 2 * position + 2);

        // Children are renumbered in order from matrixParamBase, replacing any Ids the template
        // carried; position 1's sixteen gains take 21 to 36.
        int id = matrixParamBase (position);
        for (auto* parameter : gains->getChildIterator())
            parameter->setAttribute ("Id", id++);

        matrixMod->addChildElement (gains);
    }

    return matrixMod;
}

void WriteIntervals (juce::XmlElement& matrixMod, const std::array<Interval, numPositions>& intervals)
{
    for (int position = 0; position < numPositions; ++position)
    {
        // A missing interval effect gives null here, and the parameter lookups below then give
        // nothing for setReading to skip.
        const auto* effect = XmlHelper::FindChildWithId (&matrixMod, "EFFECT", 2 * position + 1);
        const auto& interval = intervals[(size_t) position];

        setReading (XmlHelper::FindChildWithId (effect, "PARAMETER", 18 * position + 1), interval.min);
        setReading (XmlHelper::FindChildWithId (effect, "PARAMETER", 18 * position + 2), interval.max);
    }
}

//==============================================================================
MatrixModSlot::MatrixModSlot (juce::XmlElement& device, int gpiIndex, const BinaryXmlWrapper& templates)
    : m_device (device),
      m_gpiIndex (gpiIndex),
      m_templates (templates)
{
    // Only a MATRIXMOD present now is copied; without one m_atStart stays null, which
    // matricesDifferFromStart() treats as differing.
    if (const auto* existing = XmlHelper::FindChildWithId (m_device.getChildByName ("TESSORA"), "MATRIXMOD", matrixModId (m_gpiIndex)))
        m_atStart = std::make_unique<juce::XmlElement> (*existing);
}

juce::XmlElement* MatrixModSlot::attach()
{
    auto* tessora = m_device.getChildByName ("TESSORA");

    if (tessora == nullptr)
        return nullptr;

    if (m_live == nullptr)
    {
        // A parked copy wins over any MATRIXMOD the preset gained meanwhile, and ownership passes
        // back to the TESSORA.
        if (m_parked != nullptr)
        {
            m_live = m_parked.release();
            tessora->addChildElement (m_live);
        }
        else
        {
            m_live = XmlHelper::FindChildWithId (tessora, "MATRIXMOD", matrixModId (m_gpiIndex));
        }
    }

    // This check runs on every call, so a live element that lost a matrix step is removed and
    // deleted even when it was already attached.
    if (m_live != nullptr && ! holdsEveryMatrixStep (*m_live))
    {
        tessora->removeChildElement (m_live, true);
        m_live = nullptr;
    }

    // A new MATRIXMOD is appended to the end of TESSORA.
    if (m_live == nullptr)
        m_live = CreateNewMatrixMod (*tessora, m_gpiIndex, m_templates);

    return m_live;
}

void MatrixModSlot::park()
{
    if (m_live == nullptr)
        return;

    // Only an element still in the preset can be taken out of it and kept.
    auto* tessora = m_device.getChildByName ("TESSORA");
    // m_live is cleared even when the element has left the preset, so the next attach() looks it
    // up again or builds a new one.
    auto* live = std::exchange (m_live, nullptr);

    if (tessora != nullptr && tessora->containsChildElement (live))
    {
        // Removed without deleting, so m_parked becomes its only owner.
        tessora->removeChildElement (live, false);
        m_parked.reset (live);
    }
}

void MatrixModSlot::startFromLive()
{
    // A copy, so later edits to the live element leave the start unchanged.
    if (m_live != nullptr)
        m_atStart = std::make_unique<juce::XmlElement> (*m_live);
}

bool MatrixModSlot::matricesDifferFromStart() const
{
    if (m_live == nullptr)
        return false;

    if (m_atStart == nullptr)
        return true;

    for (int position = 0; position < numPositions; ++position)
    {
        const auto* before = FindMatrixStep (m_atStart.get(), position);
        const auto* now = FindMatrixStep (m_live, position);

        // Only the four matrix steps are compared, so changes to intervals or the source alone
        // report no difference; true ignores the order of attributes.
        if (before == nullptr || ! before->isEquivalentTo (now, true))
            return true;
    }

    return false;
}
} // namespace GPIPresetEditing
