#include "app/AmploraApplication.h"

#include "panels/ColourScheme.h"

void AmploraApplication::initialise (const juce::String&)
{
    ColourScheme::applyColourScheme (juce::LookAndFeel::getDefaultLookAndFeel());
    m_mainWindow = std::make_unique<MainWindow>();
}

void AmploraApplication::shutdown()
{
    m_mainWindow.reset();
}

AmploraApplication::MainWindow::MainWindow()
    : DocumentWindow ("Amplora",
                      juce::Colours::lightgrey,
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    centreWithSize (1024, 768);
    setVisible (true);
}

void AmploraApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
