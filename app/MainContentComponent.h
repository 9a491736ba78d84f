#pragma once

#include "app/ApplicationList.h"
#include "app/DiagramView.h"
#include "app/MainLayout.h"
#include "app/MessageBoxes.h"
#include "app/PasswordDialog.h"
#include "app/ProgramDialog.h"
#include "app/SaveFileDialog.h"
#include "app/SetupPanels.h"
#include "app/SetupTabSelector.h"
#include "device/AmploraCom.h"
#include "model/BinaryXmlWrapper.h"
#include "panels/SetupComponent.h"
#include "update/FirmwareUpdateDialog.h"
#include "widgets/iosButton.h"

#include "update/ServiceInterface.h"
#include <optional>

/** The content of the main window and the controller of the whole user interface: the list of
    applications on the left, the diagram of the loaded one beside it, the setup panels of the
    selected device on the right, and the bottom bar with Save, Program, the connection status
    and the version. It loads, saves and deletes applications and follows the connected
    amplifier on a 500 ms timer. */
class MainContentComponent : public juce::Component,
                             public juce::Button::Listener,
                             public SetupTabSelector::Listener,
                             public DiagramView::Listener,
                             public SetupComponent::Listener,
                             public juce::ListBoxModel,
                             public juce::Timer,
                             public juce::Thread
{
public:
    static constexpr int PollIntervalMs = 500;
    static constexpr int ListRowHeight = 46;

    /** The version text of the bottom bar: "v" + version + "r" + revision. */
    static const juce::String VersionText;
    /** Where the new-version link leads. */
    static const juce::URL ProductPage;

    /** Builds everything and loads the first application. Boxes and the save dialog go through
        the given seams (the real ones in the program). */
    explicit MainContentComponent (MessageBoxes& boxes = MessageBoxes::modal(),
                                   SaveFileDialog::Launcher& saveDialog = SaveFileDialog::Launcher::modal());
    ~MainContentComponent() override;

    /** The close prompt: offers to save unsaved edits. False when the window must stay open:
        the user cancelled, or chose to save and the save did not happen. */
    bool confirmClose();

    /** Fills the list (false: the full scan at start-up) or adds what a save wrote (true). */
    void refreshFiles (bool onlyNew, const juce::File& writtenFile = {});

    /** Folds the edit flags of the panels and the diagram into the changed flag. */
    bool checkForChanges();

    /** Switches synchronisation on or off, with the Program button showing which. */
    void syncEnable (bool on);

    /** Lets the matrix panel follow the outputs that the control panel's GPIs drive; does
        nothing unless all four panels exist. */
    void checkForMatrixDisabled();

    /** The Save action (the Save button and CTRL + S). */
    void saveCurrentApplication();

    /** The Program action (the Program button and CTRL + P): programs the selected device,
        updates the firmware, or switches synchronisation off, as the button offers. */
    void programSelectedDevice();

    /** Shows the firmware update wizard and returns when it has closed. */
    void runFirmwareUpdateWizard();

    /** Whether any panel, or the selected card's name or port labels, was edited since the
        last call; every flag is cleared. */
    bool touched();

    //==============================================================================
    /** What the device actions ask the user through: the real dialogs unless a test sets
        others. An empty password prompt means the window's own password dialog. */
    struct DeviceDialogs
    {
        ProgrammingDoneDialog* programmingDone = &ProgrammingDoneDialog::modal();
        FirmwareUpdateDialog* firmwareUpdate = &FirmwareUpdateDialog::modal();
        std::function<std::optional<juce::String>()> askPassword;
    };

    void setDeviceDialogs (DeviceDialogs dialogs) { m_deviceDialogs = std::move (dialogs); }

    /** Told of each step of the window's tick that synchronisation runs on the message thread,
        with when it began and ended (Time::getMillisecondCounterHiRes), so that a benchmark can
        name the step that held the thread. */
    using StepObserver = std::function<void (const char* step, double startMs, double endMs)>;

    void setStepObserver (StepObserver observer) { m_stepObserver = std::move (observer); }

    /** Builds the setup panels of the selected device, in tab order, into the list. */
    using PanelFactory = std::function<void (juce::OwnedArray<SetupComponent>& panels,
                                             juce::XmlElement& device,
                                             BinaryXmlWrapper& templates,
                                             const DeviceInfo& info)>;

    /** Replaces the way panels are built (the real ones by default), and rebuilds those of the
        selected device. */
    void setPanelFactory (PanelFactory factory);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void run() override;
    void componentChanged (SetupComponent* sender) override;
    void selectionChanged (SetupTabSelector* tabSelector) override;
    void diagramViewChanged (DiagramView* view) override;
    void selectionRepeated (DiagramView* view) override;
    void readbackStarting (DiagramView* view, DiagramDevice& card) override;
    void deviceReleasing (DiagramView* view, DiagramDevice& card) override;
    bool keyPressed (const juce::KeyPress& key) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int row) override;

    //==============================================================================
    // What the window shows, for tests.
    const ApplicationList& getRows() const noexcept { return m_rows; }
    int getSelectedRow() const noexcept { return m_selectedRow; }
    juce::XmlElement* getApplication() const noexcept { return m_application.get(); }
    juce::ListBox& getListBox() noexcept { return *m_listBox; }
    DiagramView* getDiagramView() const noexcept { return m_diagramView.get(); }
    SetupTabSelector& getTabSelector() noexcept { return *m_tabSelector; }
    juce::Button& getProgramButton() noexcept { return *m_programButton; }
    juce::Button& getSaveButton() noexcept { return *m_saveButton; }
    juce::Label& getStatusLabel() noexcept { return *m_statusLabel; }
    bool isSyncEnabled() const noexcept { return m_syncEnabled; }
    const juce::OwnedArray<SetupComponent>& getPanels() const noexcept { return m_panels; }
    juce::HyperlinkButton& getNewVersionLink() noexcept { return *m_newVersionLink; }
    juce::Label& getVersionLabel() noexcept { return *m_versionLabel; }
    bool hasUnsavedChanges() const noexcept { return m_changed; }

private:
    /** The answers of the box that offers to save before the document goes; Escape or closing
        the box is Cancel. */
    enum SavePromptAnswer
    {
        cancelAnswer = 0,
        saveAnswer = 1,
        discardAnswer = 2
    };

    /** What the diagram shows that its document does not hold, kept when the cards are built
        again on the same document. */
    struct DiagramShown
    {
        int cardIndex = 0; ///< the selected card
        juce::Array<bool> locks; ///< each card's lock, by index
        juce::Point<int> viewPosition; ///< how far the diagram is scrolled
        int sendingCardIndex = -1; ///< the card whose transfer still goes out, or none
        juce::Array<int> panelPages; ///< the page each setup panel shows, in tab order
    };

    /** Loads a working copy of the row's document and builds its diagram. */
    void loadRow (int index);
    /** Makes a working copy of the document, builds its diagram as `shown` says (a new
        document: {}, the first card, nothing locked, at the top) and selects the card, which
        builds the panels (force: even when the new view would not report it). The selected
        card is then scrolled into sight, moving the view the least. */
    void showDocument (const juce::XmlElement& document, bool force, const DiagramShown& shown);
    /** What the diagram shows now beyond its document. */
    DiagramShown diagramShown() const;
    /** Counts the panels' edits, then lets the panels go: before their element changes. */
    void releasePanels();
    /** The setup panel that the tab selector chooses, or null while there are none. */
    SetupComponent* shownPanel() const noexcept { return m_panels[m_currentTab]; }
    /** Ends every label edit still open on the cards, keeping what was typed. */
    void commitLabelEdits();
    /** Asks "Save current application?" with Yes, No and Cancel; the answer as the message
        boxes give it (0 for Cancel or Escape). */
    int askToSave (const juce::String& text);
    /** The save dialog on the working copy; the file written, or File() when nothing was. */
    juce::File runSaveDialog();
    /** The description overlay shows the working copy's texts as they are now. */
    void showDocumentTexts();
    //==============================================================================
    // The connected amplifier: follow-up, Program button, synchronisation.
    /** Reads the new connection's revision and serial number once, offers the wizard. */
    void followUpConnection();
    /** What the follow-up keeps of the connection: revision, serial number, firmware match. */
    void readConnection();
    /** Applies the one rule for the Program button and the cards' get-settings buttons: the
        only place that enables either. */
    void updateDeviceButtons();
    /** The selected card, or null. */
    DiagramDevice* selectedCard() const;
    /** Tells the user that the amplifier did not take the settings. */
    /** "Programming failed"; with why when the device was refused before anything was sent. */
    void showProgrammingFailed (const juce::String& whyNothingWasSent = {});
    /** After the diagram was built again on the same document: synchronisation goes on with
        the rebuilt selected card, its count of failures, last outcome and resend kept, when
        that card still suits the connection it programs; otherwise it ends. */
    void keepSyncThroughRebuild (bool unsentEdits);
    /** Starts one synchronisation transfer of a copy of the selected device. */
    void startSyncTransfer();
    /** Takes the outcome of the last synchronisation transfer: after a failure the device is
        sent again; after MaxSyncFailures in a row synchronisation is switched off and the user
        told. False when it was switched off. */
    bool followSyncOutcome();
    /** Asks a running synchronisation transfer to stop (it stops only if it has not begun)
        and waits for it to end. */
    void waitForSyncTransfer();
    /** Once the transfer last started has ended: its card no longer shows it, and the buttons
        are free again. */
    void showTransferEnded();
    /** Runs one step of the tick, telling the step observer how long it took. */
    template <typename Step>
    auto timedStep (const char* name, Step&& step);
    /** The self test behind Ctrl+Shift+F7. */
    void runSelfTest();

    /** Selects the row in the list without loading it. */
    void showRowSelected (int index);
    /** A row's document (a factory row when its file is None) as the list draws it. */
    void drawRow (const RowItem& row, juce::Graphics& g, int width, int height, bool selected) const;

    MessageBoxes& m_boxes;
    SaveFileDialog::Launcher& m_saveDialog;

    librarian::ServiceInterface m_versionService;
    int m_updateStatus = librarian::ServerNotReached;
    juce::SharedResourcePointer<AmploraCom> m_com;
    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    std::unique_ptr<iosButton> m_saveButton;
    std::unique_ptr<iosButton> m_programButton;
    std::unique_ptr<juce::Label> m_statusLabel;
    std::unique_ptr<juce::Label> m_versionLabel;
    std::unique_ptr<juce::HyperlinkButton> m_newVersionLink;
    std::unique_ptr<DiagramView> m_diagramView;
    std::unique_ptr<juce::Viewport> m_viewport;
    std::unique_ptr<PasswordDialog> m_passwordDialog; ///< asked when a locked device is programmed
    std::unique_ptr<SetupTabSelector> m_tabSelector;
    std::unique_ptr<juce::XmlElement> m_application;
    juce::OwnedArray<SetupComponent> m_panels;
    int m_currentTab = 0;
    std::unique_ptr<juce::ListBox> m_listBox;
    ApplicationList m_rows;
    int m_selectedRow = 0;
    MainLayout m_layout;
    juce::SharedResourcePointer<juce::TooltipWindow> m_tooltips;
    juce::Image m_logo;
    bool m_busy = false;
    bool m_changed = false;
    bool m_syncEnabled = false;
    juce::uint32 m_deviceRev = 0;
    /** The link's number of the connection whose revision and serial have been read; none
        until then. */
    std::optional<int> m_followedConnection;
    int m_firmwareMatch = AmploraCom::Same; ///< of the connection followed up
    std::optional<juce::uint32> m_deviceSerial; ///< read once per connection; none when unreadable
    bool m_updateOffered = false; ///< the Program button offers a firmware update
    juce::String m_syncPasswordHash; ///< the lock of the Program that started synchronisation
    int m_syncConnection = 0; ///< the link's connection that synchronisation programs
    juce::Component::SafePointer<DiagramDevice> m_sendingCard; ///< whose transfer is shown
    bool m_transferShown = false; ///< from the start of a transfer to the tick after its end
    std::unique_ptr<juce::XmlElement> m_syncCopy; ///< what the Program Thread sends; set only while it is idle
    enum class SyncOutcome
    {
        none,
        sent,
        failed
    };
    std::atomic<SyncOutcome> m_syncOutcome { SyncOutcome::none }; ///< of the transfer last ended, until the timer takes it
    juce::String m_syncWhyNothingWasSent; ///< written by the Program Thread before m_syncOutcome, read after it
    static constexpr int MaxSyncFailures = 3;
    int m_syncFailures = 0; ///< transfers failed in a row
    bool m_syncResendDue = false; ///< the amplifier may not hold what the window shows
    bool m_rebuildingSyncedDiagram = false; ///< the cards are built again with synchronisation on
    DeviceDialogs m_deviceDialogs;
    PanelFactory m_panelFactory = makeSetupPanels;
    StepObserver m_stepObserver;
    bool m_newerFilesMessagePending = true;

    /** Set while the program changes the list's selection itself, so that it loads nothing. */
    bool m_selectingQuietly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
