#pragma once

#include "device/ProductInfo.h"

#include <array>

/** The amplifier models the program knows and which device types each can run: fixed
    tables, read by the shared device link and by tests. */
class ProductCatalogue
{
public:
    /** One model as it shows on USB and MIDI, without its firmware image. */
    struct Row
    {
        const char* name; ///< shown to the user
        const char* platform; ///< hardware platform; kept for reference only
        juce::uint16 applicationPid;
        juce::uint16 bootLoaderPid; ///< always one below the application id
        juce::uint8 modelId;
        const char* applicationMidiName;
        const char* bootLoaderMidiName;
        const char* firmwareName; ///< name of the firmware image this model takes
    };

    static constexpr int NumProducts = 9;

    /** Every model, in the order the link prefers them when several are attached. */
    static const std::array<Row, NumProducts>& GetRows() noexcept;

    /** The product of a row, with its own copy of the given firmware image. */
    static ProductInfo MakeProduct (const Row& row, const FirmwareBaseClass& firmware);

    /** The device types of documents ("KORVA", "KORVA M", "KORVA 70"). */
    static constexpr int NumDeviceTypes = 3;

    /** The model ids that can run a device of this type; empty for an unknown type. */
    static juce::Array<juce::uint8> GetCompatibleModelIds (int deviceTypeId);

    /** True iff a model of this id can run a device of this type. */
    static bool IsCompatible (int deviceTypeId, juce::uint8 modelId);
};
