#pragma once

#include "model/BinaryXmlWrapper.h"

namespace amplora::test
{
/** An application of the current form whose settings opening has to complete, as a file
    edited by hand or written by another program may leave them. Every card a KORVA M:

    "Two Selectors": GPI 1 a source selector on SPK1 and SPK2 (3-position ladder, presets
    Stereo 1/2, Stereo 3/4, Stereo Mix), GPI 2 one on OUT3 and OUT4 (closing contact, presets
    Mute and Default), and neither GPI's MATRIXMOD in the preset.
    "Crossed Selectors": GPI 1 a source selector on SPK1, SPK2 and OUT3 (4-position ladder),
    GPI 2 one on OUT3, neither MATRIXMOD in the preset: GPI 1 moves on to SPK1, SPK2 and OUT4.
    "One Selector": GPI 1 a source selector on SPK1 alone (2-position ladder) without its
    MATRIXMOD, the device's matrix not yet leaving SPK1 to it; GPI 2 a level pot on SPK2.
    "Short Selector": GPI 1 a source selector on every output whose MATRIXMOD lacks the
    matrix of position 2 (Matrix Step 2); GPI 2 on Mute All.
    "Short Records": a GPI 1 record without the knobs of positions 3 and 4, a matrix record
    without its preset, an input record and an output's delay record gone. */
struct IncompleteApplication
{
    static constexpr const char* title = "Hand Edited";
    static constexpr const char* fileName = "Hand Edited.sapl";

    /** The presets of Two Selectors' positions 1 to 4, per GPI, by Id (0 for none). */
    static constexpr std::array<int, 4> twoSelectorsPresets[2] { { 9, 10, 11, 12 }, { 12, 1, 12, 12 } };

    static std::unique_ptr<juce::XmlElement> build (const BinaryXmlWrapper& templates);

    /** Writes it, plain XML, into the application folder; returns the file. */
    static juce::File write (const BinaryXmlWrapper& templates);
};
} // namespace amplora::test
