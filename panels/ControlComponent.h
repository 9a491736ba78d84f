#pragma once

#include "panels/ControlTabs.h"
#include "panels/GPIComponent.h"
#include "panels/GPOComponent.h"

/** The CONTROL panel of a device: tabs "GPI 1", "GPI 2" and "GPO" above one page at a time.

    Keeps the two GPI pages consistent with each other (an output one GPI drives is not offered
    to the other; RS232 takes both), tells which outputs the GPIs drive as source selectors, and
    passes every GPI change on to its own listeners (the main window then marks the matrix). */
class ControlComponent : public SetupComponent,
                         public ControlTabs::Listener,
                         public SetupComponent::Listener
{
public:
    ControlComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info);
    ~ControlComponent() override;

    /** The outputs the two GPIs drive as source selectors (bit k = output k+1). */
    juce::uint8 getOutputMask();

    /** Every page is asked, so none keeps a stale answer. */
    bool hasChanged() override;

    /** The first page answering true ends the questions: a later page's edit is reported, and
        its flag cleared, by a following call. To clear every flag, call until it answers false. */
    bool touched() override;

    int getShownPage() const override { return m_Tabs.getSelected(); }
    void showPage (int page) override { m_Tabs.select (page); }

    void selectionChanged (ControlTabs* tabs) override;
    void componentChanged (SetupComponent* sender) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    ControlTabs& getTabs() noexcept { return m_Tabs; }
    GPIComponent& getGPI (int index) noexcept { return index == 0 ? m_GPI1 : m_GPI2; }
    GPOComponent& getGPO() noexcept { return m_GPO; }

private:
    static bool isRS232 (const GPIComponent& page) { return page.m_Function == GPIComponent::GPIFunction::RS232; }

    /** Before a GPI page is shown: what the other GPI drives and whether it is in RS232. */
    static void followOther (GPIComponent& shown, GPIComponent& other);

    ControlTabs m_Tabs;
    GPIComponent m_GPI1, m_GPI2;
    GPOComponent m_GPO;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlComponent)
};
