#pragma once

#include "update/WizardStateTable.h"
#include "update/WizardStep.h"
#include "update/WizardTiming.h"
#include "widgets/iosButton.h"

#include <atomic>
#include <functional>

class AmploraCom;

/** The dialog content that walks the user through a firmware update of the connected
    amplifier: it asks the amplifier to restart into its boot loader, waits until the link
    finds it there, starts the upload of the carried image, shows the progress, and waits
    for the amplifier to come back running that image. It also offers the way back for an
    amplifier whose firmware is newer than the carried one.

    The buttons and the worker thread ("Wiz Timer Thread") feed events to HandleEvent; the
    worker watches the link and posts its events under the message-manager lock. The link
    must outlive the wizard. */
class FWUpdateWizard : public juce::Component,
                       public juce::Button::Listener,
                       public juce::Thread
{
public:
    static constexpr int NumSteps = 5;

    /** From here on the bar stands still and the worker waits for the amplifier to come
        back from its restart. */
    static constexpr int ProgressDone = 90;

    /** Headlines and texts, indexed by WizardState (and UploadNotStartedTexts). */
    static const char* const m_pHeadLines[9];
    static const char* const m_pTexts[9];

    explicit FWUpdateWizard (AmploraCom& link, const WizardTiming& timing = {});
    ~FWUpdateWizard() override;

    /** One step of the state machine; on the message thread, or holding its lock. */
    void HandleEvent (int event);

    int getState() const noexcept { return m_State.load(); }

    /** Called each time the wizard has shown a state's screen (getState(), the texts and the
        buttons), however briefly it stays there; on the message thread, or holding its lock. */
    std::function<void()> onScreenShown;
    int getProgress() const noexcept { return m_Progress.load(); }

    /** What the dialog ended with: 1 after a completed update, else 0. */
    int getExitResult() const noexcept { return m_ExitResult; }

    juce::String getHeadline() const { return m_Headline.getText(); }
    juce::String getText() const { return m_Text.getText(); }
    juce::Button& getNextButton() noexcept { return m_NextButton; }
    juce::Button& getCancelButton() noexcept { return m_CancelButton; }

    /** The bar's next value: ahead of the shown one by step, but never past the upload. */
    static int nextProgress (int shown, int upload, int step) noexcept { return juce::jmin (shown + step, upload); }

    //==============================================================================
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void paint (juce::Graphics& g) override;
    void resized() override;
    void run() override;

private:
    void Show (const WizardStateTable::Screen& screen);
    void Exit (int result);
    void Pass();
    void WatchForUpdateMode (bool settleFirst);
    void WatchUpload();
    void PostEvent (int event);
    void paintProgress (juce::Graphics& g) const;

    AmploraCom& m_Link;
    const WizardTiming m_Timing;

    std::atomic<int> m_State { UpdateRequired };
    std::atomic<int> m_Progress { 0 };
    std::atomic<int> m_PassCount { 0 };
    int m_ExitResult = 0;
    juce::Random m_Random; // the worker's only

    juce::Rectangle<int> m_ButtonBand, m_InfoCircle, m_StepBounds, m_ProgressBounds;
    juce::Label m_Headline { "Headline" };
    juce::Label m_Text { "Text" };
    iosButton m_CancelButton { "Cancel" };
    iosButton m_NextButton { "Next" };
    WizardStep m_Step;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FWUpdateWizard)
};
