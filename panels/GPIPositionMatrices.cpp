/*
 * Holds one matrix component per source-selector position and, made on first opening, a call-out
 * box to show it. build replaces all matrices from the MATRIXMOD steps and discards the boxes; the
 * setters and touched() act only on matrices that exist. open shows one position's box modally
 * after closing any other. Box and matrix stay owned here between openings, so a caller can reopen
 * or reposition them.
 */
#include "panels/GPIPositionMatrices.h"

#include "panels/MatrixComponent.h"
#include "widgets/ColourScheme.h"
#include "widgets/ScreenArea.h"

GPIPositionMatrices::GPIPositionMatrices (BinaryXmlWrapper& templates, DeviceInfo info)
    : m_templates (templates),
      m_info (std::move (info))
{
    ColourScheme::applyColourScheme (m_calloutLookAndFeel);
}

GPIPositionMatrices::~GPIPositionMatrices()
{
    clear();
}

void GPIPositionMatrices::build (juce::XmlElement& matrixMod, const std::array<int, numPositions>& presetIds, juce::uint8 editableOutputs)
{
    // Rebuilding drops the old boxes as well, since each was made around the matrix it showed.
    clear();

    for (int position = 0; position < numPositions; ++position)
    {
        auto* step = GPIPresetEditing::FindMatrixStep (&matrixMod, position);
        // Precondition: matrixMod holds a step for every position.
        jassert (step != nullptr);

        auto& matrix = m_matrices[(size_t) position];
        matrix = std::make_unique<MatrixComponent> (step,
                                                    &m_templates,
                                                    m_info,
                                                    (unsigned char) GPIPresetEditing::matrixParamBase (position),
                                                    (short) presetIds[(size_t) position]);
        matrix->setSize (300, 400);
        matrix->SetDontCare (editableOutputs);
    }
}

void GPIPositionMatrices::clear()
{
    // Boxes go before the matrices they hold as content.
    for (auto& box : m_boxes)
        box.reset();

    for (auto& matrix : m_matrices)
        matrix.reset();
}

void GPIPositionMatrices::setPresetId (int position, int presetId)
{
    if (auto* matrix = m_matrices[(size_t) position].get())
        matrix->SetPresetId (presetId);
}

void GPIPositionMatrices::applyShownPresets()
{
    for (auto& matrix : m_matrices)
        if (matrix != nullptr)
            matrix->applyShownPreset();
}

int GPIPositionMatrices::getPresetId (int position) const
{
    const auto* matrix = m_matrices[(size_t) position].get();
    // 0 stands for a position with no matrix, before build or after clear.
    return matrix != nullptr ? matrix->GetPresetId() : 0;
}

void GPIPositionMatrices::setEditableOutputs (juce::uint8 mask)
{
    for (auto& matrix : m_matrices)
        if (matrix != nullptr)
            matrix->SetDontCare (mask);
}

bool GPIPositionMatrices::touched()
{
    if (! isBuilt())
        return false;

    // Every matrix is asked, so that one poll clears what all of them were touched by.
    bool touched = false;
    for (auto& matrix : m_matrices)
        touched = matrix->touched() || touched;

    return touched;
}

bool GPIPositionMatrices::isOpen (int position) const
{
    const auto* box = m_boxes[(size_t) position].get();
    return box != nullptr && box->isVisible();
}

bool GPIPositionMatrices::open (int position, juce::Rectangle<int> target, juce::Rectangle<int> fitIn, std::unique_ptr<juce::ModalComponentManager::Callback> callback)
{
    auto* matrix = m_matrices[(size_t) position].get();

    // A box on no display would be a modal window nobody sees (and the framework cannot place
    // one without a display at all).
    if (matrix == nullptr || fitIn.isEmpty())
        return false;

    // Only one position's box is modal at a time.
    for (int other = 0; other < numPositions; ++other)
        if (other != position)
            close (other);

    auto& box = m_boxes[(size_t) position];
    if (box == nullptr)
    {
        // Made once per position and kept: enterModalState below is told not to delete it on
        // dismissal.
        box = std::make_unique<juce::CallOutBox> (*matrix, target, nullptr);
        box->setLookAndFeel (&m_calloutLookAndFeel);
    }

    // What the user sees of a window at the screen's edge may be smaller than the box: the
    // box then keeps to the window's display, wholly on the screen.
    if (fitIn.getWidth() < box->getWidth() || fitIn.getHeight() < box->getHeight())
        fitIn = ScreenArea::displayAreaFor (fitIn);

    box->updatePosition (target, fitIn);
    box->setVisible (true);
    // The modal manager takes ownership of the callback; on the early return above, the unique_ptr
    // deletes it instead.
    box->enterModalState (true, callback.release(), false);
    return true;
}

void GPIPositionMatrices::close (int position)
{
    if (auto* box = m_boxes[(size_t) position].get(); box != nullptr && box->isVisible())
    {
        // Ends the modal state with result 0, which runs the callback handed in by open, then
        // hides the box for reuse.
        box->exitModalState (0);
        box->setVisible (false);
    }
}

void GPIPositionMatrices::reposition (int position, juce::Rectangle<int> target, juce::Rectangle<int> fitIn)
{
    // Only moves an existing box; it is neither created nor shown here.
    if (auto* box = m_boxes[(size_t) position].get())
        box->updatePosition (target, fitIn);
}

juce::Component* GPIPositionMatrices::getMatrix (int position) const
{
    return m_matrices[(size_t) position].get();
}
