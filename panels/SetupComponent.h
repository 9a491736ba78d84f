#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/BinaryXmlWrapper.h"
#include "model/DeviceInfo.h"

/** The common base of the editors of one device (input, matrix, output and control panels,
    and the GPI pages). A panel edits the live Device element of the open application in
    place: its own UI-state child (what each widget shows) and the TESSORA preset element
    (what the amplifier receives). It never sends anything itself.

    The main window polls touched() to drive synchronisation and asks hasChanged() to know
    whether the document needs saving.

    A panel keeps pointers into its Device element, so the element, and the children it was
    built on, must outlive it. The main window guarantees that: it owns the panels, builds
    them on the selected card's element, and lets them go (after asking hasChanged()) before
    anything replaces or removes that element's content: the diagram tells it before a
    readback writes the element or a card is deleted (DiagramView::Listener::deviceReleasing),
    and it drops them itself before it replaces or closes the document. */
class SetupComponent : public juce::Component
{
public:
    /** Told by panels that push their changes (the GPI pages and the control panel). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void componentChanged (SetupComponent* sender) = 0;
    };

    /** Neither the device element nor the template store is owned. */
    SetupComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info);
    ~SetupComponent() override;

    /** True when what the panel edits (its UI-state element, and the preset blocks it owns)
        differs from what it held once opened, or when there was nothing to save. Each panel
        says which blocks it compares, and how (by their steps, for instance). */
    virtual bool hasChanged() = 0;

    /** Whether the panel was edited since the previous call; the call clears that. */
    virtual bool touched() = 0;

    /** The page shown, for a panel made of pages (0 for the others). */
    virtual int getShownPage() const { return 0; }
    /** Shows that page, as choosing its tab does; one that does not exist changes nothing. */
    virtual void showPage (int) {}

    /** A listener already registered, or a null one, is not added again. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

protected:
    /** The device's UI-state child of that tag: when it exists a copy is kept for
        hasChanged(), otherwise an empty one is appended. Call it once, when building. */
    juce::XmlElement& adoptUiState (const juce::StringRef tagName);

    /** hasChanged() for a panel whose UI state is that element (attribute order aside). */
    bool differsFromSavedCopy (const juce::XmlElement& uiState) const;

    /** The touched flag that derived panels set on every edit and touched() reads. */
    void markTouched() noexcept { m_touched = true; }
    bool takeTouched() noexcept { return std::exchange (m_touched, false); }

    /** Calls componentChanged (this) on every listener. */
    void notifyListeners();

    juce::XmlElement* const m_Device;
    std::unique_ptr<juce::XmlElement> m_SavedCopy;
    BinaryXmlWrapper* const m_Templates;
    const DeviceInfo m_DevInfo;

private:
    juce::ListenerList<Listener> m_listeners;
    bool m_touched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupComponent)
};
