/*
 * Checks CityHash64 against fixed reference values, then checks PasswordHashText. PasswordHashText
 * hashes the password's UTF-8 bytes followed by the serial number's low byte and returns the low
 * 32 bits of the hash as unsigned decimal text. The Password element helpers are checked on small
 * parsed devices: SetPasswordElement leaves exactly one Password child, placed first, and
 * StoredPasswordHash reads the first attribute of the first Password child.
 */
#include <gtest/gtest.h>

#include "model/CityHash64.h"
#include "model/PasswordHash.h"

#include <vector>

namespace
{
// Produces the bytes first, first + step, and so on, each cut to 8 bits, so ascending (256, 0xff,
// -1) runs from 255 down to 0.
std::vector<juce::uint8> ascending (int count, int first = 0, int step = 1)
{
    std::vector<juce::uint8> bytes;

    for (int i = 0; i < count; ++i)
        bytes.push_back ((juce::uint8) (first + i * step));

    return bytes;
}

std::vector<juce::uint8> bytesOf (const std::string& text)
{
    return { text.begin(), text.end() };
}

juce::String low32Text (juce::uint64 hash)
{
    // Cast to 32 bits before formatting so a set top bit reads as a large number and never as a
    // minus sign.
    return juce::String ((juce::uint32) hash);
}
} // namespace

TEST (CityHash64, ReferenceValues)
{
    struct Case
    {
        const char* name;
        std::vector<juce::uint8> bytes;
        juce::uint64 expected;
    };

    // The lengths run from 0 to 1000 and fall on both sides of 16, 32 and 64 bytes, where
    // CityHash64 switches between its length cases.
    const Case cases[] = {
        { "empty", {}, 0x9ae16a3b2f90404fULL },
        { "a", bytesOf ("a"), 0x2420662cd003acfaULL },
        { "abc", bytesOf ("abc"), 0x3a912f483a4ece31ULL },
        { "abcd", bytesOf ("abcd"), 0xf75a3b8a1499428dULL },
        { "12345678", bytesOf ("12345678"), 0x639bf6ef3ee1ee2fULL },
        { "0x00..0x0c", ascending (13), 0x465271e8b308a98eULL },
        { "The quick brown fox", bytesOf ("The quick brown fox"), 0xffe56c4ba8b39395ULL },
        { "32 bytes", bytesOf ("sixteen bytes!!!sixteen bytes!!!"), 0x00d1e0f399679dd6ULL },
        { "0x00..0x2f", ascending (48), 0xeda39d75a047d9e7ULL },
        { "0x00..0x3f", ascending (64), 0xf7a2aca4d0a3fde1ULL },
        { "0x00..0x40", ascending (65), 0x510f4ef776c6476dULL },
        { "0xff..0x00", ascending (256, 0xff, -1), 0x9b05bb2b11417340ULL },
        { "x * 1000", std::vector<juce::uint8> (1000, 'x'), 0x4b3d540dc069318eULL },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (CityHash64 (c.bytes.data(), c.bytes.size()), c.expected);
    }
}

// The serial's low byte is the input's last byte, so a password and serial that spell one of
// the reference inputs must give that reference value's low 32 bits.
TEST (PasswordHashText, MatchesTheReferenceValuesItSpells)
{
    struct Case
    {
        const char* password;
        juce::uint32 serialNumber;
        const char* expected;
    };

    // Each case appends the serial's low byte to the password to spell a reference input. For
    // example, "" with 0x61 spells "a", whose reference 0x2420662cd003acfa keeps 0xd003acfa =
    // 3489901818.
    const Case cases[] = {
        { "", 0x61, "3489901818" }, // "a"
        { "ab", 0x12345663, "978243121" }, // "abc"
        { "abc", 0xffffff64, "345588365" }, // "abcd"
        { "1234567", 0x38, "1054993967" }, // "12345678"
        { "The quick brown fo", 0x78, "2830341013" }, // top bit set: no sign
        { "sixteen bytes!!!sixteen bytes!!", 0x21, "2573704662" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.password);
        EXPECT_EQ (PasswordHashText (c.password, c.serialNumber), c.expected);
    }

    // 999 "x" plus 0x78 spells the 1000-byte reference input, whose low 32 bits 0xc069318e are
    // 3228119438.
    EXPECT_EQ (PasswordHashText (juce::String::repeatedString ("x", 999), 0x78), "3228119438");
}

TEST (PasswordHashText, HashesTheUtf8PasswordAndTheSerialsLowByte)
{
    struct Case
    {
        const char* name;
        std::string utf8; // the password's bytes as the amplifier's hash must see them
        juce::uint32 serialNumber;
    };

    const std::string sixteen ("0123456789abcdef");
    const Case cases[] = {
        { "empty, low byte 0", "", 0x01020300 },
        { "1 byte", "a", 0x01020304 },
        { "3 bytes", "abc", 0xffffffff },
        { "4 bytes", "abcd", 7 },
        { "8 bytes", "password", 0x80 },
        { "9 bytes", "password1", 0x1234 },
        { "16 bytes", sixteen, 0x55 },
        { "17 bytes", sixteen + "g", 0x56 },
        { "32 bytes", sixteen + sixteen, 0x01 },
        { "33 bytes", sixteen + sixteen + "g", 0x02 },
        { "64 bytes", sixteen + sixteen + sixteen + sixteen, 0x03 },
        { "65 bytes", sixteen + sixteen + sixteen + sixteen + "!", 0x04 },
        { "200 bytes", std::string (200, 's'), 0xfe },
        { "non-ASCII", "p\xc3\xa4ss \xe2\x82\xac \xf0\x9f\x94\x92", 0x99 },
        { "typed cancel", "cancel", 0x10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The expectation is built independently: the UTF-8 bytes with the serial's low byte
        // appended, hashed and cut to 32 bits.
        auto input = bytesOf (c.utf8);
        input.push_back ((juce::uint8) (c.serialNumber & 0xff));

        // The password goes in as a juce::String decoded from the same bytes, so the non-ASCII
        // case checks that PasswordHashText re-encodes it to the identical UTF-8.
        const auto text = PasswordHashText (juce::String::fromUTF8 (c.utf8.data(), (int) c.utf8.size()), c.serialNumber);
        EXPECT_EQ (text, low32Text (CityHash64 (input.data(), input.size())));
        EXPECT_TRUE (text.containsOnly ("0123456789"));
        // The result must be plain decimal: digits only, and no leading zero unless the value is
        // 0.
        EXPECT_TRUE (text == "0" || ! text.startsWith ("0"));
    }
}

TEST (PasswordHashText, OnlyTheSerialsLowByteCounts)
{
    const juce::String password ("Front of house");

    // Serials that differ only above the low byte give the same text. Different low bytes, even
    // 0x00 against 0x01, give different text, and the password's letter case also counts.
    EXPECT_EQ (PasswordHashText (password, 0x00000042), PasswordHashText (password, 0x7fab1242));
    EXPECT_EQ (PasswordHashText (password, 0xffffff42), PasswordHashText (password, 0x00001142));
    EXPECT_NE (PasswordHashText (password, 0x00000042), PasswordHashText (password, 0x00000043));
    EXPECT_NE (PasswordHashText (password, 0x00000100), PasswordHashText (password, 0x00000101));
    EXPECT_NE (PasswordHashText (password, 0x42), PasswordHashText ("front of house", 0x42));
}

TEST (PasswordElement, IsTheFirstChildAndTheOnlyOne)
{
    auto device = juce::parseXML ("<Device name=\"Hall\" model=\"KORVA\"><Input id=\"0\" label=\"Mic\"/>"
                                  "<Password value=\"1\"/><TESSORA/><Password value=\"2\"/></Device>");
    ASSERT_NE (device, nullptr);

    // Both existing Password children are removed and one with the given value goes first, while
    // Input and TESSORA keep their order.
    SetPasswordElement (*device, "3489901818");

    EXPECT_EQ (device->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Device name=\"Hall\" model=\"KORVA\"><Password value=\"3489901818\"/><Input id=\"0\" label=\"Mic\"/><TESSORA/></Device>");
    EXPECT_EQ (StoredPasswordHash (*device), std::optional<juce::String> ("3489901818"));
}

TEST (PasswordElement, StoredHashIsTheFirstAttributeWhateverItsName)
{
    struct Case
    {
        const char* xml;
        std::optional<juce::String> expected;
    };

    // No Password child gives nullopt and one without attributes gives an empty string. Of two
    // Password children, only the first is read.
    const Case cases[] = {
        { "<Device><TESSORA/></Device>", std::nullopt },
        { "<Device><Password value=\"42\"/></Device>", "42" },
        { "<Device><Password hash=\"7\" value=\"42\"/></Device>", "7" },
        { "<Device><Password/></Device>", "" },
        { "<Device><Password value=\"1\"/><Password value=\"2\"/></Device>", "1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        const auto device = juce::parseXML (c.xml);
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (StoredPasswordHash (*device), c.expected);
    }
}
