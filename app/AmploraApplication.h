#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application object the framework starts: one window, one instance. */
class AmploraApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Amplora"; }
    const juce::String getApplicationVersion() override { return "1.5.0"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow();
        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> m_mainWindow;
};
