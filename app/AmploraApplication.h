#pragma once

#include "model/BinaryXmlWrapper.h"
#include "widgets/XEventQueueWatch.h"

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
        /** Every menu and dialog of the program opens over this window. */
        XEventQueueWatch m_xEvents { *this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    /** Held from the start: the templates are parsed on a worker thread while the framework
        connects to the display and the window is built, which all read them later. */
    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    std::unique_ptr<MainWindow> m_mainWindow;
};
