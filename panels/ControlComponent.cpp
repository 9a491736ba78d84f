#include "panels/ControlComponent.h"

namespace
{
constexpr int tabsHeight = 22;
constexpr int separatorY = 32;
constexpr int pagesTop = 33;
} // namespace

ControlComponent::ControlComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info)
    : SetupComponent (device, templates, info),
      m_GPI1 (0, device, templates, info),
      m_GPI2 (1, device, templates, info),
      m_GPO (device, templates, info)
{
    m_Tabs.addListener (this);
    addAndMakeVisible (m_Tabs);

    addAndMakeVisible (m_GPI1);
    addChildComponent (m_GPI2);
    addChildComponent (m_GPO);

    // Opening makes the two pages agree, as their first notifications and choosing their tabs
    // would: GPI 1 leaves the outputs GPI 2 selects sources for, GPI 2 follows GPI 1 into RS232
    // (which takes both GPIs) or out of it and leaves the outputs GPI 1 selects sources for.
    // At once, before the pages tell anyone: that is part of opening, not an edit.
    m_GPI1.setControllableOutputs (m_GPI2.getOutputMask(), juce::sendNotificationSync);
    m_GPI2.setOtherRS232 (isRS232 (m_GPI1), juce::sendNotificationSync);
    m_GPI2.setControllableOutputs (m_GPI1.getOutputMask(), juce::sendNotificationSync);
    // GPI 2 may have changed on the way (pulled into RS232, outputs given up): GPI 1 offers
    // what it finally leaves, as choosing GPI 1's tab again would.
    m_GPI1.setControllableOutputs (m_GPI2.getOutputMask(), juce::sendNotificationSync);
    m_GPI1.keepOpenedAsStart();
    m_GPI2.keepOpenedAsStart();

    m_GPI1.addListener (this);
    m_GPI2.addListener (this);
}

ControlComponent::~ControlComponent()
{
    m_GPI1.removeListener (this);
    m_GPI2.removeListener (this);
    m_Tabs.removeListener (this);
}

juce::uint8 ControlComponent::getOutputMask()
{
    return (juce::uint8) (m_GPI1.getOutputMask() | m_GPI2.getOutputMask());
}

bool ControlComponent::hasChanged()
{
    const auto gpi1 = m_GPI1.hasChanged();
    const auto gpi2 = m_GPI2.hasChanged();
    const auto gpo = m_GPO.hasChanged();
    return gpi1 || gpi2 || gpo;
}

bool ControlComponent::touched()
{
    return m_GPI1.touched() || m_GPI2.touched() || m_GPO.touched();
}

void ControlComponent::followOther (GPIComponent& shown, GPIComponent& other)
{
    shown.setControllableOutputs (other.getOutputMask());
    shown.setOtherRS232 (isRS232 (other));
}

void ControlComponent::selectionChanged (ControlTabs* tabs)
{
    const auto tab = tabs->getSelected();

    if (tab == ControlTabs::gpi1Tab)
        followOther (m_GPI1, m_GPI2);
    else if (tab == ControlTabs::gpi2Tab)
        followOther (m_GPI2, m_GPI1);

    m_GPI1.setVisible (tab == ControlTabs::gpi1Tab);
    m_GPI2.setVisible (tab == ControlTabs::gpi2Tab);
    m_GPO.setVisible (tab == ControlTabs::gpoTab);
    repaint();
}

void ControlComponent::componentChanged (SetupComponent* sender)
{
    if (sender == &m_GPI1)
    {
        m_GPI2.setOtherRS232 (isRS232 (m_GPI1));
        m_GPI2.updateXml();
    }
    else if (sender == &m_GPI2)
    {
        m_GPI1.setOtherRS232 (isRS232 (m_GPI2));
        m_GPI1.updateXml();
    }

    notifyListeners();
}

void ControlComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.drawHorizontalLine (separatorY, 0.0f, (float) getWidth());
}

void ControlComponent::resized()
{
    m_Tabs.setBounds (0, 0, getWidth(), tabsHeight);

    const juce::Rectangle<int> pages (0, pagesTop, getWidth(), juce::jmax (0, getHeight() - pagesTop));

    for (auto* page : { static_cast<juce::Component*> (&m_GPI1), static_cast<juce::Component*> (&m_GPI2), static_cast<juce::Component*> (&m_GPO) })
        page->setBounds (pages);
}
