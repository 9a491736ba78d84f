#pragma once

#include <juce_core/juce_core.h>

/** The command ids of the amplifier protocol: byte 6 of every device message. */
namespace DeviceCommand
{
enum : juce::uint8
{
    GetSvnRev = 3, ///< ask for the firmware revision; answered by SvnRev
    SvnRev = 4, ///< 4 bytes, revision, little-endian
    GetSerialNo = 5, ///< ask for the serial number; answered by SerialNo
    SerialNo = 6, ///< 4 bytes, serial number, big-endian
    TestCommand = 21, ///< a service text; "erasenboot" restarts into the boot loader
    ReadAuxData = 36, ///< one byte, frame number; answered by an AuxData frame
    AuxData = 37, ///< one frame of the settings document, in both directions
    ReadTessora = 39, ///< one byte, frame number; answered by a TessoraData frame
    TessoraData = 40, ///< one frame of the preset data, in both directions
    ImageStart = 81, ///< first message of a firmware image (boot loader)
    ImageData = 82 ///< every further message of a firmware image (boot loader)
};
} // namespace DeviceCommand

/** The five bytes every device message starts with: SysEx start, the three-byte
    manufacturer id, and 0. */
namespace DeviceSysexHeader
{
constexpr juce::uint8 bytes[] = { 0xF0, 0x00, 0x6B, 0x2D, 0x00 };
constexpr int size = (int) sizeof (bytes);
constexpr juce::uint8 end = 0xF7;
} // namespace DeviceSysexHeader
