/*
 * Tests SysfsUsbRegistry against a temporary folder laid out like the kernel's USB device list,
 * where each device folder holds idVendor and idProduct files of hex text. The registry lists the
 * product ids found for one vendor and follows symbolic links. It also rereads the folder on every
 * call, while UsbDevice sees changes only after UpdateDeviceList.
 */
#include <gtest/gtest.h>

#include "device/SysfsUsbRegistry.h"
#include "device/UsbDevice.h"
#include "support/TestSupport.h"

namespace
{
/** A fake /sys/bus/usb/devices: one folder per device, as the kernel lays it out. */
class FakeSysfs : public ::testing::Test
{
protected:
    // The temporary folder is deleted after each test so that later tests never see earlier
    // devices.
    void TearDown() override { m_Root.deleteRecursively(); }

    // An empty vendor or product leaves that file out, as in interface folders. Written values end
    // in a newline, like the kernel's files.
    juce::File AddDevice (const juce::String& name, const juce::String& vendor, const juce::String& product)
    {
        auto folder = m_Root.getChildFile (name);
        folder.createDirectory();

        if (vendor.isNotEmpty())
            folder.getChildFile ("idVendor").replaceWithText (vendor + "\n");

        if (product.isNotEmpty())
            folder.getChildFile ("idProduct").replaceWithText (product + "\n");

        return folder;
    }

    juce::File m_Root { amplora::test::createUniqueTemporaryFolder ("usb-devices") };
    // Declared after m_Root, so the registry is built on the folder that already exists.
    SysfsUsbRegistry m_Registry { m_Root };
};
} // namespace

TEST_F (FakeSysfs, ListsTheFamilysProductsOnly)
{
    AddDevice ("1-1", "7a5c", "4003");
    AddDevice ("1-2", "1d6b", "0002"); // a hub of another vendor
    AddDevice ("1-3", "7A5C", "4004"); // upper-case hex
    AddDevice ("1-1:1.0", "", ""); // an interface folder: no ids
    AddDevice ("1-4", "7a5c", "zz"); // garbage
    AddDevice ("1-5", "7a5c", ""); // no product file
    AddDevice ("1-6", "7a5c5", "4005"); // too long
    m_Root.getChildFile ("stray-file").replaceWithText ("x");

    // Only folders with four-hex-digit vendor and product files count, and hex case does not
    // matter. The array comparison is order-sensitive, so 4003 must come before 4004.
    EXPECT_EQ (m_Registry.GetProductIds (UsbDevice::VendorId), juce::Array<juce::uint16> ({ 0x4003, 0x4004 }));
    EXPECT_EQ (m_Registry.GetProductIds (0x1d6b), juce::Array<juce::uint16> ({ 0x0002 }));
}

TEST_F (FakeSysfs, FollowsSymbolicLinksAsTheKernelMakesThem)
{
    const auto target = m_Root.getChildFile ("real");
    target.createDirectory();
    AddDevice ("real/usb1/1-9", "7a5c", "4011");
    // Creates a link named 1-9 in the root that points to the nested real/usb1/1-9 folder. The
    // real folder itself has no id files, so only 4011 is found.
    ASSERT_TRUE (target.getChildFile ("usb1/1-9").createSymbolicLink (m_Root.getChildFile ("1-9"), true));

    EXPECT_EQ (m_Registry.GetProductIds (UsbDevice::VendorId), juce::Array<juce::uint16> ({ 0x4011 }));
}

TEST_F (FakeSysfs, EveryScanIsFresh)
{
    UsbDevice usb (m_Registry);
    usb.UpdateDeviceList();
    EXPECT_TRUE (usb.GetDevices().isEmpty());
    EXPECT_FALSE (usb.IsQZDevicePresent (0x4003));

    const auto first = AddDevice ("1-1", "7a5c", "4003");
    AddDevice ("1-2", "7a5c", "4005");
    // UsbDevice keeps the list from its last scan until UpdateDeviceList runs again.
    EXPECT_FALSE (usb.IsQZDevicePresent (0x4003)) << "only a scan changes the list";

    usb.UpdateDeviceList();
    EXPECT_TRUE (usb.IsQZDevicePresent (0x4003));
    EXPECT_TRUE (usb.IsQZDevicePresent (0x4005));

    first.deleteRecursively();
    usb.UpdateDeviceList();
    EXPECT_FALSE (usb.IsQZDevicePresent (0x4003));
    EXPECT_TRUE (usb.IsQZDevicePresent (0x4005));
    ASSERT_EQ (usb.GetDevices().size(), 1);
    EXPECT_EQ (usb.GetDevices()[0].vid, UsbDevice::VendorId);
}

TEST (SysfsUsbRegistry, MissingRootIsNoDevice)
{
    SysfsUsbRegistry registry (juce::File ("/nonexistent/sys/bus/usb/devices"));
    EXPECT_TRUE (registry.GetProductIds (UsbDevice::VendorId).isEmpty());
}

TEST (SysfsUsbRegistry, ParsesFourHexDigits)
{
    // ParseId trims surrounding whitespace and accepts exactly four hex digits. Empty text, five
    // digits, a sign or a 0x prefix give -1.
    for (auto [text, value] : { std::pair { "7a5c\n", 0x7a5c }, { "0002", 2 }, { " FFFF ", 0xFFFF }, { "", -1 }, { "12345", -1 }, { "-1", -1 }, { "0x12", -1 } })
        EXPECT_EQ (SysfsUsbRegistry::ParseId (text), value) << text;
}
