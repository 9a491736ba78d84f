/*
 * Shows a fixed grey label describing the amplifier's output contact on a white page, with nothing
 * to edit.
 */
#include "panels/GPOComponent.h"

GPOComponent::GPOComponent (juce::XmlElement* device, BinaryXmlWrapper* templates, DeviceInfo info)
    : SetupComponent (device, templates, std::move (info))
{
    m_normallyClosedLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    m_normallyClosedLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (m_normallyClosedLabel);
}

void GPOComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void GPOComponent::resized()
{
    // Keeps a 20-pixel margin on each side; jmax stops the width going negative on pages narrower
    // than 40 pixels.
    m_normallyClosedLabel.setBounds (20, 20, juce::jmax (0, getWidth() - 40), 140);
}
