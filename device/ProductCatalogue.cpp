/*
 * Holds the fixed table of known models and the table of model ids each device type accepts, and
 * builds products from rows. GetRows builds its array once, on the first call, and hands out a
 * reference to it. MakeProduct copies one row's fields into a ProductInfo together with the given
 * firmware. IsCompatible goes through GetCompatibleModelIds, so a device type out of range is
 * never compatible with any model.
 */
#include "device/ProductCatalogue.h"

namespace
{
/** Model ids per device type id: 0 "KORVA", 1 "KORVA M", 2 "KORVA 70". */
constexpr juce::uint8 compatibleModels[ProductCatalogue::NumDeviceTypes][3] = {
    { 5, 6, 31 }, // 300/2, 150/2, 75/2
    { 4, 32, 119 }, // 150/2M, 75/2M, 300/2M
    { 18, 19, 30 } // 300/1-70, 150/1-70, 75/1-70
};
} // namespace

const std::array<ProductCatalogue::Row, ProductCatalogue::NumProducts>& ProductCatalogue::GetRows() noexcept
{
    // The 70 V models carry "-70" in their names but not in their MIDI port names.
    static const std::array<Row, NumProducts> rows { {
        { "Korva 300/2M", "Pilo", 0x4003, 0x4002, 119, "Korva 300/2M", "Korva 300/2M Boot", "Korva300_2M" },
        { "Korva 150/2M", "Pilo", 0x4005, 0x4004, 4, "Korva 150/2M", "Korva 150/2M Boot", "Korva150_2M" },
        { "Korva 300/2", "Pilo", 0x4007, 0x4006, 5, "Korva 300/2", "Korva 300/2 Boot", "Korva300_2" },
        { "Korva 150/2", "Pilo", 0x4009, 0x4008, 6, "Korva 150/2", "Korva 150/2 Boot", "Korva150_2" },
        { "Korva 300/1-70", "Varnek", 0x4011, 0x4010, 18, "Korva 300/1", "Korva 300/1 Boot", "Korva300_1" },
        { "Korva 150/1-70", "Varnek", 0x4013, 0x4012, 19, "Korva 150/1", "Korva 150/1 Boot", "Korva150_1" },
        { "Korva 75/1-70", "Temiro", 0x4019, 0x4018, 30, "Korva 75/1", "Korva 75/1 Boot", "Korva75_1" },
        { "Korva 75/2", "Temiro", 0x4017, 0x4016, 31, "Korva 75/2", "Korva 75/2 Boot", "Korva75_2" },
        { "Korva 75/2M", "Temiro", 0x4015, 0x4014, 32, "Korva 75/2M", "Korva 75/2M Boot", "Korva75_2M" },
    } };

    // The array is a function-local static, so the returned reference stays valid for the rest of
    // the program.
    return rows;
}

ProductInfo ProductCatalogue::MakeProduct (const Row& row, const FirmwareBaseClass& firmware)
{
    // The brace order must match the ProductInfo constructor's parameters, since all the text
    // fields are plain strings and a swap would still compile.
    return { row.name, row.platform, row.applicationPid, row.bootLoaderPid, row.modelId, row.applicationMidiName, row.bootLoaderMidiName, firmware };
}

juce::Array<juce::uint8> ProductCatalogue::GetCompatibleModelIds (int deviceTypeId)
{
    // A type of -1 or 3 returns an empty array here, before the C array is indexed out of bounds.
    if (deviceTypeId < 0 || deviceTypeId >= NumDeviceTypes)
        return {};

    // Copies the type's three ids; type 1, for example, gives 4, 32, 119.
    return juce::Array<juce::uint8> (compatibleModels[deviceTypeId], (int) std::size (compatibleModels[deviceTypeId]));
}

bool ProductCatalogue::IsCompatible (int deviceTypeId, juce::uint8 modelId)
{
    // For example, (2, 30) is true, while (0, 4) is false because 4 is listed only for type 1.
    return GetCompatibleModelIds (deviceTypeId).contains (modelId);
}
