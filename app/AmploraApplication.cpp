#include "app/AmploraApplication.h"

#include "app/MainContentComponent.h"
#include "widgets/ColourScheme.h"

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
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons,
                      false)
{
    setOpaque (true);
    setResizable (true, false);
    setResizeLimits (MainLayout::minimumWidth, MainLayout::minimumHeight, MainLayout::maximumWidth, MainLayout::maximumHeight);
    setUsingNativeTitleBar (true);
    setDropShadowEnabled (true);

    // No setIcon: DocumentWindow's icon is drawn only in JUCE's own title bar, which the native
    // one replaces, and never reaches the window manager; decoding it cost 3 ms of start-up.
    addToDesktop();
    setContentOwned (new MainContentComponent(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void AmploraApplication::MainWindow::closeButtonPressed()
{
    // The window manager delivers the close even while a dialog runs over the window: the
    // dialog's loop would be left running on a deleted window.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    if (auto* content = dynamic_cast<MainContentComponent*> (getContentComponent()); content != nullptr && ! content->confirmClose())
        return;

    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}
