#pragma once

#include "app/CardReadback.h"
#include "app/DevicePorts.h"
#include "app/MessageBoxes.h"
#include "app/PasswordDialog.h"
#include "app/SyncAnim.h"
#include "device/AmploraCom.h"
#include "model/BinaryXmlWrapper.h"
#include "model/DeviceInfo.h"
#include "widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One amplifier of the application, drawn as a 400 x 210 card: the device name, a label per
    port with what is wired there, the card number, a lock and a get-settings button and a
    spinner shown while the device is synchronised. Name and port labels are written into the
    Device element the moment an edit ends; the element belongs to the document.

    Clicks on the card's own surface pass through to its parent (the diagram selects the card
    on them); its labels and buttons take their own. Nothing here needs a window, so cards
    can be built and edited without a display. */
class DiagramDevice : public juce::Component,
                      public juce::Label::Listener,
                      public juce::Button::Listener,
                      public juce::ChangeBroadcaster
{
public:
    static constexpr int cardWidth = 400;
    static constexpr int cardHeight = 210;

    static constexpr const char* m_inputText[] = { "IN1", "IN2", "IN3", "IN4" };
    static constexpr const char* m_outputText[] = { "SPK1", "SPK2", "OUT3", "OUT4" };
    static constexpr const char* m_gpiText[] = { "GPI1", "GPI2" };
    static constexpr const char* m_gpoText[] = { "GPO" };
    static constexpr const char* m_audioText = "AUDIO";
    static constexpr const char* m_controlText = "CONTROL";

    /** A card numbered `number` on a Device element of that type; `device` must outlive it.
        The readback's questions and notices go to `boxes`. */
    DiagramDevice (int number, juce::XmlElement* device, bool editable, DeviceInfo info, MessageBoxes& boxes = MessageBoxes::modal());
    ~DiagramDevice() override;

    /** Shows the element's name and port labels again (no edit is counted). */
    void updateLabelsFromXml();

    /** Ends an edit still open in the name or a port label, keeping what was typed, as
        Return would. */
    void commitLabelEdits();

    /** Writes one port label into the element (see DevicePorts::writeLabel). */
    void labelToXml (const juce::String& tag, const juce::String& text, int id);

    void Select (bool shouldBeSelected);
    void setSyncMode (bool isSyncTarget);
    void showSyncing (bool shouldShow);
    void setNumber (int number);

    bool isSelected() const noexcept { return m_Selected; }
    bool isInSyncMode() const noexcept { return m_SyncMode; }
    bool isSyncing() const noexcept { return m_Spinner.isVisible(); }
    int getNumber() const noexcept { return m_Number; }

    /** True once the card has changed its element; never cleared. */
    bool hasChanged() const noexcept { return m_Changed; }

    /** Whether the name or a port label was edited since the last call, which clears it: the
        amplifier stores them too, so synchronisation sends them like a panel edit. */
    bool takeTouched() noexcept { return std::exchange (m_Touched, false); }

    const DeviceInfo& getDeviceInfo() const noexcept { return m_DevInfo; }
    juce::XmlElement* getXml() const noexcept { return m_Device; }
    /** Disabled on a new card: its owner enables it when a readback can run. */
    GetSettingsButton* getGetSettingsButton() noexcept { return &m_GetSettingsButton; }
    PasswordButton* getPasswordbutton() noexcept { return &m_LockButton; }

    /** The label of port `index` of that kind, or null. */
    juce::Label* getPortLabel (DevicePorts::Kind kind, int index) const noexcept;
    juce::Label* getNameLabel() noexcept { return &m_NameLabel; }
    juce::Label* getNumberLabel() noexcept { return &m_NumberLabel; }

    /** Reads the settings back from the connected amplifier into this card's element: what
        the get-settings button and "CTRL + G" start on the selected card. A locked device
        asks for its password in the card's password dialog. */
    void getSettings();

    /** What a readback's outcome does to the card beyond its element: taking over the
        device's settings counts as a change and switches the lock off; a preset taken over
        counts as a change; any new content shows in the labels, and the card's change
        listeners are told before this returns, so that nothing built on the old element
        runs on in between. */
    void takeReadback (CardReadback::Outcome outcome);

    /** Called once the user has agreed to a readback, before anything is read: it must
        switch synchronisation off and return only when no transfer reads this card's
        element any more. The diagram sets it. */
    std::function<void()> onReadbackStarting;

    /** Called right before a readback replaces this card's element, and only then: whatever
        was built on the element must take what it still needs from it and let go. The
        diagram sets it. */
    std::function<void()> onContentReleasing;

    /** The body's outline: orange for the selected synchronisation target, the accent for
        the selected card, silver otherwise. */
    static juce::Colour outlineColour (bool selected, bool syncMode, juce::Colour accent);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;

private:
    juce::OwnedArray<juce::Label>& labelsOf (DevicePorts::Kind kind) noexcept;
    const juce::OwnedArray<juce::Label>& labelsOf (DevicePorts::Kind kind) const noexcept;
    void createPortLabels (DevicePorts::Kind kind, const juce::String& namePrefix, juce::Justification justification);
    void makeEditable (juce::Label& label);
    void showPortText (juce::Label& label, const juce::String& text);
    PasswordDialog& passwordDialog();

    bool m_Selected = false;
    bool m_SyncMode = false;
    int m_Number;
    bool m_Editable;
    bool m_Changed = false;
    bool m_Touched = false;
    SyncAnim m_Spinner { juce::Colours::orange };
    DeviceInfo m_DevInfo;
    juce::XmlElement* m_Device;
    juce::OwnedArray<juce::Label> m_InputLabels, m_OutputLabels, m_GpiLabels, m_GpoLabels;
    juce::Label m_NameLabel { "Amp label" };
    juce::Label m_NumberLabel { "device number" };
    PasswordButton m_LockButton;
    GetSettingsButton m_GetSettingsButton;
    juce::SharedResourcePointer<AmploraCom> m_Com;
    juce::SharedResourcePointer<BinaryXmlWrapper> m_Templates;
    MessageBoxes& m_Boxes;
    std::unique_ptr<PasswordDialog> m_PasswordDialog; // made when first needed: a window

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiagramDevice)
};
