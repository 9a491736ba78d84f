#pragma once

#include "app/DescriptionView.h"
#include "app/DiagramDevice.h"
#include "app/MessageBoxes.h"
#include "model/BinaryXmlWrapper.h"
#include "widgets/IconButtons.h"

/** What a DiagramView shows besides its cards. */
enum DiagramViewFlags
{
    EditableLabels = 1 << 0, ///< card names and port labels can be edited
    AddDeleteButtons = 1 << 1 ///< Add and Delete under the cards, with a row kept for them
};

/** One application document as a column of device cards, one per usable Device element,
    with Add and Delete under the last card, an Info button that shows the description
    overlay, and exactly one card selected. The selected card carries the "CTRL + G" and
    "CTRL + L" shortcuts. The document stays owned by the caller; cards edit its Device
    elements in place. */
class DiagramView : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The selection changed (or was confirmed with force). When a device was deleted its
            Device element is still alive during this call and freed right after it. */
        virtual void diagramViewChanged (DiagramView*) {}

        /** The selected card was chosen again (a click on it): nothing changed and nothing
            is to be rebuilt, but what the listener shows of the selected card may have to be
            decided afresh. */
        virtual void selectionRepeated (DiagramView*) {}

        /** The content of this card's Device element is about to be replaced (a readback) or
            the element removed (the card is deleted). Whatever was built on the element takes
            what it still needs from it and lets go now; diagramViewChanged follows once the
            new content is in place. */
        virtual void deviceReleasing (DiagramView*, DiagramDevice&) {}

        /** The user has agreed to read this card's settings back; nothing is read yet.
            Switch synchronisation off and return only when no transfer reads the card's
            Device element any more: the readback replaces it next. */
        virtual void readbackStarting (DiagramView*, DiagramDevice&) {}
    };

    /** Whether the description overlay is shown; shared by every view, so that it stays as
        it is when the main window builds a view for another application. */
    static bool m_showDesc;

    DiagramView (juce::XmlElement* application,
                 BinaryXmlWrapper* templates,
                 int viewFlags,
                 MessageBoxes& boxes = MessageBoxes::modal());
    ~DiagramView() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Selects the card at that index alone and tells the listeners when the index is new or
        `force` is set, and that it was repeated otherwise. An index out of range changes
        nothing and tells no one. Whether a card's Get Settings button is enabled is left to
        the listener: the view knows nothing of the connection. */
    void selectDevice (int index, bool force);

    DiagramDevice* getSelectedDevice() const;
    /** The index of the selected card, -1 when none is. */
    int getSelectedIndex() const;
    juce::XmlElement* getSelectedDeviceXml() const;

    /** Ends every label edit still open on the cards, keeping what was typed. */
    void commitLabelEdits();

    /** Each card's lock, by index: the user's choice, which the document does not hold. */
    juce::Array<bool> getLocks() const;

    /** Locks the cards by index as given, without telling anyone (a view built again on the
        same document takes over the old one's locks); cards beyond the list stay unlocked. */
    void setLocks (const juce::Array<bool>& locks);

    /** Scrolls the viewport showing the view (if any) the least that shows the selected card
        whole, with Add and Delete when they are under it. */
    void scrollToSelected();

    /** True once any card has changed its element; otherwise whether a device was added or
        deleted since the last call. */
    bool hasChanged();

    /** Sizes the view to its cards, its button row and the description overlay. */
    void refit();

    /** Appends a device of that type id from its template, shows and selects its card.
        Returns the new card, or null (nothing changed) for an invalid type id. */
    DiagramDevice* addDevice (int typeId);

    /** Asks, then deletes the selected device and its element; never the last card. */
    void deleteSelectedDevice();

    /** Shows or hides the description overlay, for this view and the ones built later. */
    void showDescription (bool shouldShow);

    /** The overlay takes the application's title, author and description again, after they
        changed under the view (a save under new ones). */
    void refreshDescription();

    int getNumCards() const noexcept { return m_Cards.size(); }
    DiagramDevice* getCard (int index) const noexcept { return m_Cards[index]; }
    DescriptionView& getDescriptionView() noexcept { return m_Description; }
    juce::Button& getAddButton() noexcept { return m_AddButton; }
    juce::Button& getDeleteButton() noexcept { return m_DeleteButton; }
    juce::Button& getInfoButton() noexcept { return m_InfoButton; }

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    DiagramDevice* addCard (juce::XmlElement* device, const DeviceInfo& info);
    void tellReleasing (DiagramDevice& card);
    void showAddMenu();

    int getCardsHeight() const;
    bool canAddAndDelete() const noexcept { return (m_Flags & AddDeleteButtons) != 0; }

    juce::XmlElement* m_Application;
    int m_Flags;
    AddButton m_AddButton;
    DeleteButton m_DeleteButton;
    InfoButton m_InfoButton;
    DescriptionView m_Description;
    juce::OwnedArray<DiagramDevice> m_Cards;
    BinaryXmlWrapper* m_Templates;
    juce::Rectangle<int> m_ListArea { 0, 10, 400, 40 };
    juce::Rectangle<int> m_ButtonArea { 0, 0, 20, 20 };
    juce::ListenerList<Listener> m_Listeners;
    int m_SelectedIndex = -1;
    bool m_Changed = false;
    MessageBoxes& m_Boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiagramView)
};
