#pragma once

#include "model/BinaryXmlWrapper.h"
#include "model/DeviceInfo.h"
#include "panels/GPIPresetEditing.h"
#include "widgets/iosCallout.h"

class MatrixComponent;

/** The matrices of a source selector's four positions, each edited in a call-out box that
    opens beside the position's edit button. The matrices edit the "Matrix Step" effects of
    the GPI's MATRIXMOD, so they exist only while that element is in the preset: clear()
    deletes them, their boxes and whatever notifications they still have queued. A box is
    made when it first opens: it is a window of its own. */
class GPIPositionMatrices
{
public:
    static constexpr int numPositions = GPIPresetEditing::numPositions;

    GPIPositionMatrices (BinaryXmlWrapper& templates, DeviceInfo info);
    ~GPIPositionMatrices();

    /** New matrices on the MATRIXMOD's positions (which must all be there), showing those
        preset ids, only the outputs in editableOutputs left editable. Earlier ones go first. */
    void build (juce::XmlElement& matrixMod, const std::array<int, numPositions>& presetIds, juce::uint8 editableOutputs);

    void clear();
    bool isBuilt() const noexcept { return m_matrices[0] != nullptr; }

    /** Applies that preset to the position's matrix (as if chosen there); nothing when not built. */
    void setPresetId (int position, int presetId);

    /** Applies at once the preset each matrix shows, which its queued notification applies
        again to the same effect; nothing when not built. */
    void applyShownPresets();

    /** The preset the position's matrix shows; 0 for none or when not built. */
    int getPresetId (int position) const;

    /** Outputs whose bit is set stay editable; the others are left to the device's matrix. */
    void setEditableOutputs (juce::uint8 mask);

    /** Whether any matrix was edited since the last call; false while they are not built. */
    bool touched();

    bool isOpen (int position) const;

    /** Shows the position's box pointing at target (screen coordinates) inside fitIn, and puts
        it into its modal state with that callback (handed to the modal manager). The other boxes
        are hidden. False, and the callback deleted, when the matrices are not built or fitIn
        is empty (no display to show a box on). */
    bool open (int position, juce::Rectangle<int> target, juce::Rectangle<int> fitIn, std::unique_ptr<juce::ModalComponentManager::Callback> onClose);

    /** Hides the position's box, ending its modal state. */
    void close (int position);

    /** Points an existing box at the moved target. */
    void reposition (int position, juce::Rectangle<int> target, juce::Rectangle<int> fitIn);

    /** The position's matrix, for drawing it outside its box; null when not built. */
    juce::Component* getMatrix (int position) const;

private:
    BinaryXmlWrapper& m_templates;
    const DeviceInfo m_info;
    iosCallout m_calloutLookAndFeel; // outlives the boxes
    std::array<std::unique_ptr<MatrixComponent>, numPositions> m_matrices;
    std::array<std::unique_ptr<juce::CallOutBox>, numPositions> m_boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GPIPositionMatrices)
};
