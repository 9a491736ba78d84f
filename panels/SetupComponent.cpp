/*
 * Holds the device element, templates and device info that a setup panel works on, passes change
 * notices to listeners, and keeps a saved copy of the panel's UI-state child to detect changes.
 */
#include "panels/SetupComponent.h"

SetupComponent::SetupComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info)
    : m_Device (device),
      m_Templates (templates),
      m_DevInfo (std::move (info))
{
    jassert (m_Device != nullptr);
}

SetupComponent::~SetupComponent() = default;

void SetupComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        m_listeners.add (listener);
}

void SetupComponent::removeListener (Listener* listener)
{
    m_listeners.remove (listener);
}

// An existing child is copied as the saved state before it is returned. A newly created child
// takes no copy, so differsFromSavedCopy reports a change while no copy exists.
juce::XmlElement& SetupComponent::adoptUiState (const juce::StringRef tagName)
{
    if (auto* existing = m_Device->getChildByName (tagName))
    {
        m_SavedCopy = std::make_unique<juce::XmlElement> (*existing);
        return *existing;
    }

    return *m_Device->createNewChildElement (tagName);
}

bool SetupComponent::differsFromSavedCopy (const juce::XmlElement& uiState) const
{
    return m_SavedCopy == nullptr || ! uiState.isEquivalentTo (m_SavedCopy.get(), true);
}

void SetupComponent::notifyListeners()
{
    m_listeners.call ([this] (Listener& listener)
                      { listener.componentChanged (this); });
}
