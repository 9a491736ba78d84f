/*
 * Checks ConnectionView's pure decisions without any device. A table of Facts is fed to
 * ConnectionView::decide, and the test compares the program button's text and enabled state, and
 * Get Settings' enabled state, against each row. A second test checks the two status-line builders
 * against fixed strings.
 */
#include <gtest/gtest.h>

#include "app/ConnectionView.h"
#include "device/BaseCom.h"

TEST (ConnectionView, OneRuleForTheProgramAndGetSettingsButtons)
{
    using Facts = ConnectionView::Facts;
    // Short names for the two connected states that fill most rows' first Facts member.
    constexpr int appl = BaseCom::ConnectedToAppl, boot = BaseCom::ConnectedToBoot;

    struct Case
    {
        const char* what;
        Facts facts;
        const char* text;
        bool program, getSettings;
    };

    // Each row gives its label, its Facts, the expected program text, then the program and Get
    // Settings flags. Rows with six facts leave Facts' seventh member value-initialised.
    const Case cases[] = {
        { "nothing connected", { 0, false, false, false, false, false }, "Program", false, false },
        { "uploading", { BaseCom::UpdatingFirmware, false, false, false, false, false }, "Program", false, false },
        { "boot loader", { boot, false, false, false, true, false }, "Update Firmware", true, false },
        { "connected, not yet followed up", { appl, false, true, false, false, false }, "Program", true, true },
        { "older firmware is known only once followed up", { appl, false, false, true, false, false }, "Program", false, false },
        { "compatible card", { appl, true, true, false, false, false }, "Program", true, true },
        { "incompatible card", { appl, true, false, false, false, false }, "Program", false, false },
        { "incompatible card, older firmware kept", { appl, true, false, true, true, false }, "Update Firmware", true, true },
        { "update still offered after another card was selected", { appl, true, true, true, true, false }, "Update Firmware", true, true },
        { "synchronising", { appl, true, true, false, false, true }, "Sync Enabled", true, true },
        { "synchronising, a transfer going out", { appl, true, true, false, false, true, true }, "Sync Enabled", true, true },
        { "a transfer finishing after synchronisation ended", { appl, true, true, false, false, false, true }, "Sending...", false, false },
        { "a transfer finishing, the amplifier gone", { 0, false, false, false, false, false, true }, "Sending...", false, false },
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the row's description, since every row runs in the same loop.
        SCOPED_TRACE (c.what);
        const auto view = ConnectionView::decide (c.facts);
        EXPECT_EQ (view.programText, c.text);
        EXPECT_EQ (view.programEnabled, c.program);
        EXPECT_EQ (view.getSettingsEnabled, c.getSettings);
    }
}

TEST (ConnectionView, StatusLines)
{
    EXPECT_EQ (ConnectionView::disconnectedStatus (BaseCom::Searching), "No device connected");
    // An upload in progress reads as no device, just like searching; only the boot state has its
    // own line.
    EXPECT_EQ (ConnectionView::disconnectedStatus (BaseCom::UpdatingFirmware), "No device connected");
    EXPECT_EQ (ConnectionView::disconnectedStatus (BaseCom::ConnectedToBoot), "Device is in update mode");
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so this expects the serial
    // printed as unsigned.
    EXPECT_EQ (ConnectionView::connectedStatus ("Korva 300/2M", 4000000000u, 927), "Connected to Korva 300/2M\nSerial Number: 4000000000 Rev:927");
}
