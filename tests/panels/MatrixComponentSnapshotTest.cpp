/*
 * Renders the matrix panel into reference snapshots and checks chosen pixels in each. The cases
 * are a KORVA M with its default preset, a two-input KORVA, outputs left don't care, the notice
 * shown while a GPI drives the matrix, and a call-out built on one GPI position's step effect.
 * Pixel positions follow the layout at 340 by 384, where the grid starts at 95,117, is 150 square,
 * and cell 0 spans 105 to 133.75.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "support/Snapshots.h"

#include "model/XmlHelper.h"
#include "panels/MatrixComponent.h"

namespace
{
constexpr int korva = 0;
constexpr int korvaM = 1;

const juce::Colour lightgrey { 0xFFD3D3D3 };
const juce::Colour accent { 0xFF0171F1 };

/** A device matrix at the size of the main window's panel, its queued preset applied. */
struct DeviceMatrix
{
    // Base 0 and preset -1 are the arguments every whole-device matrix gets here; running the loop
    // lets the queued preset apply before a snapshot.
    explicit DeviceMatrix (int typeId)
        : device (*store->GetDeviceTemplate (typeId)),
          matrix (&device, &store.get(), DeviceInfo::getDeviceInfo (typeId), 0, -1)
    {
        matrix.setSize (340, 384);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::XmlElement device;
    MatrixComponent matrix;
};
} // namespace

TEST (Snapshots, MatrixComponent)
{
    {
        DeviceMatrix korvaMDefault (korvaM);
        const auto image = amplora::test::snapshot (korvaMDefault.matrix, "MatrixComponent-KorvaMDefault");

        EXPECT_EQ (image.getPixelAt (5, 200), juce::Colours::white);
        EXPECT_EQ (image.getPixelAt (10, 0), lightgrey) << "the line under the tab selector";
        EXPECT_EQ (image.getPixelAt (10, 1), juce::Colours::white);
        EXPECT_GT (amplora::test::countPixels (image, lightgrey, { 95, 116, 150, 3 }), 100) << "the grid's outline";
        EXPECT_GT (amplora::test::countPixels (image, accent, { 104, 126, 31, 31 }), 100) << "the selected cell";
        // Centre of cell 0: 105 + 28.75 / 2 ≈ 119 and 127 + 14.375 ≈ 141.
        EXPECT_EQ (image.getPixelAt (119, 141), juce::Colours::black) << "the selected point's dot";
        // Point 5 sits in column 1, row 1: 138.75 + 14.375 ≈ 153 and 160.75 + 14.375 ≈ 175.
        EXPECT_EQ (image.getPixelAt (153, 175), juce::Colour (0xFF969696)) << "point 5's dot";
        EXPECT_EQ (image.getPixelAt (153, 141), juce::Colours::white) << "point 4 is off";
        EXPECT_GT (amplora::test::countPixelsNear (image, juce::Colours::grey, 8, { 30, 15, 280, 19 }), 30) << "MATRIX";
        EXPECT_GT (amplora::test::countPixelsNear (image, juce::Colours::black, 8, { 35, 127, 50, 130 }), 100) << "IN1..IN4";
        EXPECT_GT (amplora::test::countPixelsNear (image, juce::Colours::black, 8, { 105, 57, 130, 50 }), 100) << "SPK1..OUT4";
    }

    {
        DeviceMatrix twoByTwo (korva);
        const auto image = amplora::test::snapshot (twoByTwo.matrix, "MatrixComponent-Korva");
        // This strip covers columns 2 and 3 in rows 2 and 3, which a two-by-two device does not
        // draw.
        EXPECT_EQ (amplora::test::countPixels (image, lightgrey, { 172, 194, 60, 60 }), 0) << "no cells for OUT3, OUT4, IN3, IN4";
        EXPECT_EQ (amplora::test::countPixelsNear (image, juce::Colours::black, 8, { 35, 194, 50, 60 }), 0) << "no IN3, IN4";
    }

    {
        DeviceMatrix driven (korvaM);
        // Clear bits 2 and 3 leave OUT3 and OUT4 don't care.
        driven.matrix.SetDontCare (0x03);
        // 255 - 0.6 × (255 - 211) ≈ 228, hence 0xE4 from light grey's 0xD3 at 0.6 over white.
        const auto image = amplora::test::snapshot (driven.matrix, "MatrixComponent-Out3Out4DontCare");
        // Light grey at 0.6 over white, in OUT3's cells.
        EXPECT_GT (amplora::test::countPixelsNear (image, juce::Colour (0xFFE4E4E4), 1, { 175, 130, 24, 24 }), 400);
    }

    {
        DeviceMatrix covered (korvaM);
        covered.matrix.SetControlledByGpi (true);
        const auto image = amplora::test::snapshot (covered.matrix, "MatrixComponent-ControlledByGpi");
        EXPECT_NE (image.getPixelAt (119, 141), juce::Colours::black) << "no points under the notice";
        EXPECT_GT (amplora::test::countPixelsNear (image, juce::Colours::grey, 8, { 95, 117, 150, 150 }), 100) << "the notice";
    }

    {
        // Position 1 of a GPI that drives SPK1, showing "Mono 1".
        juce::SharedResourcePointer<BinaryXmlWrapper> store;
        // Copies the first matrix preset's effect and renames it as a GPI step with Id 2,
        // numbering its parameters from 3 to match base 3 below.
        auto step = std::make_unique<juce::XmlElement> (*store->GetArrayOf (MatrixPresets)->getFirst()->getChildByName ("EFFECT"));
        step->setAttribute ("Name", "Matrix Step 1");
        step->setAttribute ("Id", 2);
        int id = 3;
        for (auto* parameter : step->getChildIterator())
            parameter->setAttribute ("Id", id++);

        // Base 3 and preset 2, which GetPresetId() returns.
        MatrixComponent callout (step.get(), &store.get(), DeviceInfo::getDeviceInfo (korvaM), 3, 2);
        callout.setSize (300, 400);
        callout.SetDontCare (0x01);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        const auto image = amplora::test::snapshot (callout, "MatrixComponent-CallOut");
        EXPECT_EQ (image.getPixelAt (10, 0), juce::Colours::white) << "a call-out has no top line";
        EXPECT_EQ (callout.GetPresetId(), 2);
    }
}
