#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the matrix panel puts its parts for a panel of a given size: a 150 x 150 grid in the
    middle, a column per output and a row per input, the input names to its left, the output
    names above it reading upwards, the gain slider to its right and the presets below.
    The cells are also the click targets, so a click is placed without a display. */
class MatrixLayout
{
public:
    static constexpr float gridSize = 150.0f;
    static constexpr float cellSize = 28.75f;
    static constexpr float cellPitch = 33.75f;
    static constexpr float labelHeight = 19.0f;

    MatrixLayout() = default;
    MatrixLayout (int width, int height);

    juce::Rectangle<int> getTitle() const noexcept { return m_title; }
    juce::Rectangle<float> getGrid() const noexcept { return m_grid; }
    juce::Rectangle<int> getSlider() const noexcept { return m_slider; }
    juce::Rectangle<int> getPresets() const noexcept { return m_presets; }

    /** The cell of point index (output index >> 2 is the column, input index & 3 the row). */
    juce::Rectangle<float> getCell (int index) const noexcept { return m_cells[(size_t) (index & 15)]; }

    /** The input's name, right-aligned, ending 10 px left of the grid. */
    juce::Rectangle<float> getInputLabel (int input) const noexcept;

    /** The output's name as laid out before outputLabelRotation() turns it above its column. */
    juce::Rectangle<float> getOutputLabel (int output) const noexcept;
    juce::AffineTransform getOutputLabelRotation() const noexcept;

    /** The point whose cell holds the position (left and top edges inside, right and bottom
        outside), or -1 between and outside the cells. */
    int findPointAt (juce::Point<float> position) const noexcept;

private:
    juce::Rectangle<int> m_title;
    juce::Rectangle<float> m_grid;
    std::array<juce::Rectangle<float>, 16> m_cells;
    juce::Rectangle<int> m_slider;
    juce::Rectangle<int> m_presets;
};
