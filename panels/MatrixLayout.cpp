/*
 * Computes fixed rectangles for the matrix panel's title, grid, sixteen cells, labels, slider and
 * presets once per panel size. The getters and findPointAt only read them back, so a resize needs
 * a new MatrixLayout.
 */
#include "panels/MatrixLayout.h"

namespace
{
constexpr int margin = 30;
constexpr int titleTop = 15;
constexpr float gridInset = 10.0f;
constexpr float labelWidth = 50.0f;
constexpr float labelGap = 10.0f;
} // namespace

MatrixLayout::MatrixLayout (int width, int height)
    : m_title (margin, titleTop, width - 2 * margin, (int) labelHeight),
      m_grid ((float) (width / 2 - 75), (float) (height / 2 - 75), gridSize, gridSize)
{
    // Index 6 gives column 6 >> 2 = 1 and row 6 & 3 = 2. The last cell ends at 10 + 3 * 33.75 +
    // 28.75 = 140, which leaves the same 10 px inset on the far side of the 150 px grid.
    for (int index = 0; index < (int) m_cells.size(); ++index)
        m_cells[(size_t) index] = { m_grid.getX() + gridInset + (float) (index >> 2) * cellPitch,
                                    m_grid.getY() + gridInset + (float) (index & 3) * cellPitch,
                                    cellSize,
                                    cellSize };

    m_slider = { (int) ((float) width * 0.9f) - 20, (int) m_grid.getY(), 40, (int) gridSize };
    m_presets = { margin, (int) m_grid.getBottom() + 45, width - 2 * margin, 25 };
}

juce::Rectangle<float> MatrixLayout::getInputLabel (int input) const noexcept
{
    const auto row = getCell (input & 3);
    return { m_grid.getX() - labelGap - labelWidth, row.getY(), labelWidth, row.getHeight() };
}

juce::Rectangle<float> MatrixLayout::getOutputLabel (int output) const noexcept
{
    // Turned a quarter anticlockwise about the grid's corner, row k lands above column k.
    const auto row = getCell (output & 3);
    return { m_grid.getX() + gridInset, row.getY(), labelWidth, row.getHeight() };
}

juce::AffineTransform MatrixLayout::getOutputLabelRotation() const noexcept
{
    // A negative angle turns anticlockwise on screen, so a label offset (10, y) from the grid
    // corner becomes (y, -10), just above the grid.
    return juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, m_grid.getX(), m_grid.getY());
}

int MatrixLayout::findPointAt (juce::Point<float> position) const noexcept
{
    for (int index = 0; index < (int) m_cells.size(); ++index)
        if (m_cells[(size_t) index].contains (position))
            return index;

    return -1;
}
