#include "app/MainContentComponent.h"

#include "app/BottomBar.h"
#include "app/GpiMatrixLink.h"
#include "model/EmbeddedResources.h"
#include "model/SharedInfo.h"
#include "widgets/ColourScheme.h"

const juce::String MainContentComponent::VersionText { "v" + juce::String (JUCE_APPLICATION_VERSION_STRING) + "r" + juce::String (SharedInfo::ProgramSvnRev) };
const juce::URL MainContentComponent::ProductPage { "https://amplora.example.org/download" };

namespace
{
/** Tells the user through the window's message boxes what became of a converted file. */
class BoxNotifier final : public RowItem::Notifier
{
public:
    explicit BoxNotifier (MessageBoxes& boxes)
        : m_boxes (boxes)
    {
    }

    void ShowNotice (const juce::String& title, const juce::String& text) override
    {
        m_boxes.showMessage (juce::MessageBoxIconType::InfoIcon, title, text);
    }

private:
    MessageBoxes& m_boxes;
};

juce::Image embeddedImage (const char* resourceName)
{
    const auto resource = EmbeddedResources::find (resourceName);
    return resource.exists() ? juce::ImageCache::getFromMemory (resource.data, (int) resource.size) : juce::Image();
}
} // namespace

MainContentComponent::MainContentComponent (MessageBoxes& boxes, SaveFileDialog::Launcher& saveDialog)
    : juce::Thread ("Program Thread"),
      m_boxes (boxes),
      m_saveDialog (saveDialog),
      m_versionService (SharedInfo::ProgramSvnRev),
      m_saveButton (std::make_unique<iosButton> ("Save")),
      m_programButton (std::make_unique<iosButton> ("Program")),
      m_statusLabel (std::make_unique<juce::Label>()),
      m_versionLabel (std::make_unique<juce::Label> ("Version", VersionText)),
      m_newVersionLink (std::make_unique<juce::HyperlinkButton> ("New version available!", ProductPage)),
      m_viewport (std::make_unique<juce::Viewport>()),
      m_passwordDialog (std::make_unique<PasswordDialog> ("Choose password")),
      m_tabSelector (std::make_unique<SetupTabSelector>()),
      m_listBox (std::make_unique<juce::ListBox>())
{
    m_logo = embeddedImage ("zemLogo_png");

    addAndMakeVisible (*m_saveButton);
    m_saveButton->addListener (this);
    addAndMakeVisible (*m_programButton);
    m_programButton->addListener (this);
    m_programButton->setEnabled (false);

    m_statusLabel->setJustificationType (juce::Justification::centredRight);
    m_statusLabel->setFont (juce::Font (13.0f));
    addAndMakeVisible (*m_statusLabel);

    m_versionLabel->setColour (juce::Label::textColourId, juce::Colours::darkgrey);
    m_versionLabel->setJustificationType (juce::Justification::centred);
    m_versionLabel->setFont (juce::Font (13.0f));
    addAndMakeVisible (*m_versionLabel);

    m_updateStatus = m_versionService.CheckForUpdatesOnServer();

    if (m_updateStatus == librarian::UpdateAvailable || m_updateStatus == librarian::UpdateRequired)
    {
        m_versionLabel->setJustificationType (juce::Justification::centredRight);
        m_newVersionLink->setColour (juce::HyperlinkButton::textColourId, juce::Colours::red);
        m_newVersionLink->setFont (juce::Font (13.0f, juce::Font::underlined), false, juce::Justification::centredLeft);
        addAndMakeVisible (*m_newVersionLink);
    }

    addAndMakeVisible (*m_viewport);
    addAndMakeVisible (*m_tabSelector);
    m_tabSelector->addListener (this);

    refreshFiles (false);

    m_listBox->setRowHeight (ListRowHeight);
    m_listBox->setModel (this);
    addAndMakeVisible (*m_listBox);
    m_listBox->selectRow (0, true, true);

    m_saveButton->addShortcut (juce::KeyPress::createFromDescription ("CTRL + S"));
    m_programButton->addShortcut (juce::KeyPress::createFromDescription ("CTRL + P"));

    setSize (MainLayout::minimumWidth, MainLayout::minimumHeight);
    startTimer (PollIntervalMs);
}

MainContentComponent::~MainContentComponent()
{
    stopTimer();
    waitForSyncTransfer();

    m_listBox->setModel (nullptr);
    m_tabSelector->removeListener (this);
    m_panels.clear();
    m_viewport->setViewedComponent (nullptr, false);
    m_diagramView.reset();
    m_saveButton->removeListener (this);
    m_programButton->removeListener (this);
}

//==============================================================================
void MainContentComponent::refreshFiles (bool onlyNew, const juce::File& writtenFile)
{
    if (onlyNew)
        m_rows.refreshNew (writtenFile);
    else
        m_rows.refreshAll (m_templates->GetArrayOf (ApplicationTemplates));
}

void MainContentComponent::commitLabelEdits()
{
    // Text typed into a card's label counts only once its edit ends: end it before the
    // document is judged, written or sent.
    if (m_diagramView != nullptr)
        m_diagramView->commitLabelEdits();
}

bool MainContentComponent::checkForChanges()
{
    commitLabelEdits();

    // Every panel is asked, so none keeps a stale answer for the next time.
    for (auto* panel : m_panels)
        m_changed = panel->hasChanged() || m_changed;

    // Asking the view clears its own flag, so its answer is kept in m_changed.
    const bool diagramChanged = m_diagramView != nullptr && m_diagramView->hasChanged();
    m_changed = m_changed || diagramChanged;
    return diagramChanged;
}

void MainContentComponent::componentChanged (SetupComponent* sender)
{
    if (m_panels.size() > 3 && sender == m_panels[3])
        checkForMatrixDisabled();
}

void MainContentComponent::checkForMatrixDisabled()
{
    const auto* card = selectedCard();

    if (m_panels.size() >= 4 && card != nullptr)
        markGpiDrivenOutputs (m_panels[SetupTabSelector::matrixTab], m_panels[SetupTabSelector::controlTab], card->getDeviceInfo().getOutputMask());
}

//==============================================================================
int MainContentComponent::getNumRows()
{
    return m_rows.size();
}

void MainContentComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (const auto* item = m_rows[row])
        drawRow (*item, g, width, height, selected);
}

void MainContentComponent::drawRow (const RowItem& row, juce::Graphics& g, int width, int height, bool selected) const
{
    const auto accent = ColourScheme::findAccent (*this);
    const bool factory = row.IsFactoryRow();
    auto titleColour = juce::Colours::black;
    auto authorColour = factory ? accent : juce::Colours::grey;

    if (selected)
    {
        g.setGradientFill ({ accent.brighter (0.4f), 0.0f, 0.0f, accent, 0.0f, (float) height, false });
        g.fillAll();
        titleColour = juce::Colours::white;
        authorColour = factory ? accent.brighter (1.0f) : juce::Colours::lightgrey;
    }

    const int titleHeight = juce::jmax (juce::roundToInt (0.6 * height) - 6, 0);
    const int authorHeight = juce::jmax (juce::roundToInt (0.4 * height) - 4, 0);

    g.setColour (titleColour);
    g.setFont (juce::Font ((float) titleHeight));
    g.drawText (ApplicationList::titleOf (row), 4, 4, width - 4, titleHeight, juce::Justification::topLeft, true);

    g.setColour (authorColour);
    g.setFont (juce::Font ((float) authorHeight));
    g.drawText (ApplicationList::authorOf (row), 4, juce::roundToInt (0.6 * height), width - 4, authorHeight, juce::Justification::topLeft, true);

    g.setColour (juce::Colours::lightgrey.withAlpha (0.5f));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void MainContentComponent::showRowSelected (int index)
{
    const juce::ScopedValueSetter<bool> quietly (m_selectingQuietly, true);

    // The list scrolls the least that shows the row, as a click does.
    if (index >= 0)
        m_listBox->selectRow (index, false, true);
    else
        m_listBox->deselectAllRows();
}

void MainContentComponent::selectedRowsChanged (int lastRowSelected)
{
    if (m_selectingQuietly)
        return;

    if (lastRowSelected < 0)
    {
        syncEnable (false);

        if (m_rows.size() > 0)
            m_listBox->selectRow (0);

        return;
    }

    auto* clicked = m_rows[lastRowSelected];

    if (clicked == nullptr)
        return;

    if (m_application != nullptr)
    {
        checkForChanges();

        if (m_changed)
        {
            const int answer = askToSave ("Do you want to save the current application before selecting a new one?");

            // Cancelled, or nothing saved: stay on the loaded document with its edits.
            if (answer == cancelAnswer || (answer == saveAnswer && runSaveDialog() == juce::File()))
            {
                showRowSelected (m_selectedRow);
                return;
            }
        }
    }

    syncEnable (false);

    // A save inserts its file at the top, so the clicked row may have moved down.
    const int index = m_rows.indexOf (clicked);
    showRowSelected (index);
    loadRow (index);
}

void MainContentComponent::loadRow (int index)
{
    auto* row = m_rows[index];
    jassert (row != nullptr && row->m_Xml != nullptr);

    showDocument (*row->m_Xml, true, {});

    BoxNotifier notifier (m_boxes);
    row->backupIfConverted (notifier);

    m_changed = false;
    m_selectedRow = index;
}

void MainContentComponent::showDocument (const juce::XmlElement& document, bool force, const DiagramShown& shown)
{
    // What edits the old working copy goes before it: the panels, then the diagram, which the
    // viewport lets go of first.
    m_panels.clear();
    m_viewport->setViewedComponent (nullptr, false);
    m_diagramView.reset();

    m_application = std::make_unique<juce::XmlElement> (document);
    m_diagramView = std::make_unique<DiagramView> (m_application.get(), &*m_templates, EditableLabels | AddDeleteButtons, m_boxes);
    m_viewport->setViewedComponent (m_diagramView.get(), false);
    m_diagramView->setLocks (shown.locks);

    // A transfer still going out shows on the card built in place of the one it sends.
    if (auto* sending = m_diagramView->getCard (shown.sendingCardIndex); sending != nullptr && m_transferShown)
    {
        m_sendingCard = sending;
        sending->showSyncing (true);
    }

    m_diagramView->addListener (this);
    m_diagramView->selectDevice (juce::jlimit (0, juce::jmax (0, m_diagramView->getNumCards() - 1), shown.cardIndex), force);

    for (int index = 0; index < juce::jmin (m_panels.size(), shown.panelPages.size()); ++index)
        m_panels[index]->showPage (shown.panelPages[index]);

    resized();

    // Laid out: the view goes back to where it was, and then the least that shows the card.
    m_viewport->setViewPosition (shown.viewPosition);
    m_diagramView->scrollToSelected();
}

void MainContentComponent::diagramViewChanged (DiagramView*)
{
    if (! m_rebuildingSyncedDiagram)
        syncEnable (false);

    releasePanels();

    const auto* card = m_diagramView != nullptr ? m_diagramView->getSelectedDevice() : nullptr;

    // A document without a usable device has no card: no panels, nothing to program.
    if (card == nullptr)
    {
        updateDeviceButtons();
        resized();
        return;
    }

    const auto info = card->getDeviceInfo();
    checkForChanges();

    if (m_panelFactory != nullptr)
        m_panelFactory (m_panels, *card->getXml(), *m_templates, info);

    for (auto* panel : m_panels)
    {
        addChildComponent (panel);
        panel->addListener (this);
    }

    m_tabSelector->setLineCounts (juce::jmin (info.getInputs(), 4), juce::jmin (info.getOutputs(), 4));
    m_tabSelector->repaint();
    updateDeviceButtons();
    checkForMatrixDisabled();
    resized();

    // Shown once laid out, so that laying it out asks the X server nothing.
    if (auto* panel = shownPanel())
        panel->setVisible (true);
}

void MainContentComponent::deviceReleasing (DiagramView*, DiagramDevice& card)
{
    // The panels point into the selected card's element.
    if (&card == selectedCard())
        releasePanels();
}

void MainContentComponent::releasePanels()
{
    // Their edits are counted while their element is still whole; afterwards none is asked.
    checkForChanges();
    m_panels.clear();
}

void MainContentComponent::selectionChanged (SetupTabSelector* tabSelector)
{
    if (auto* panel = shownPanel())
        panel->setVisible (false);

    m_currentTab = tabSelector->getSelected();

    if (m_currentTab == SetupTabSelector::matrixTab)
        checkForMatrixDisabled();

    if (auto* panel = shownPanel())
        panel->setVisible (true);

    resized();
}

void MainContentComponent::deleteKeyPressed (int row)
{
    const auto* item = m_rows[row];

    if (item == nullptr || item->IsFactoryRow())
        return;

    if (! m_boxes.askTwoButtons (juce::MessageBoxIconType::QuestionIcon,
                                 "Delete current application?",
                                 "Do you want to delete the current application, " + ApplicationList::titleOf (*item) + "?",
                                 "Yes",
                                 "No"))
        return;

    const auto file = item->m_File;

    if (! m_rows.deleteRow (row))
    {
        m_boxes.showMessage (juce::MessageBoxIconType::WarningIcon,
                             "Delete failed",
                             "The application could not be deleted:\n" + file.getFullPathName());
        return;
    }

    // The loaded document's row is gone; nothing may be saved over the row that takes its index.
    m_selectedRow = -1;
    {
        const juce::ScopedValueSetter<bool> quietly (m_selectingQuietly, true);
        m_listBox->updateContent();
        m_listBox->deselectAllRows();
    }

    m_listBox->selectRow (juce::jmax (0, row - 1));
    m_listBox->repaint();
}

//==============================================================================
void MainContentComponent::resized()
{
    const bool linkShown = m_newVersionLink->isVisible();
    const int diagramWidth = m_diagramView != nullptr ? m_diagramView->getWidth() : 0;
    m_layout = MainLayout::compute (getWidth(), getHeight(), diagramWidth, m_viewport->getScrollBarThickness(), linkShown);

    m_listBox->setBounds (m_layout.list);
    m_viewport->setBounds (m_layout.viewport);
    m_tabSelector->setBounds (m_layout.tabSelector);

    // The hidden panels are laid out too, while hidden: every child whose bounds change on a
    // panel that shows asks the X server whether the window is minimised (one round trip
    // each), which held the message thread at each first switch to a tab.
    for (auto* panel : m_panels)
        panel->setBounds (m_layout.panel);

    m_saveButton->setBounds (m_layout.saveButton);
    m_programButton->setBounds (m_layout.programButton);
    m_statusLabel->setBounds (m_layout.statusLabel);
    m_versionLabel->setBounds (m_layout.versionLabel);

    if (linkShown)
    {
        m_newVersionLink->setBounds (m_layout.newVersionLink);
        m_newVersionLink->changeWidthToFitText();
    }
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    BottomBar::paint (g, m_layout.bottomBar, background);

    if (m_logo.isValid())
        g.drawImage (m_logo, m_layout.logo.toFloat(), juce::RectanglePlacement::centred);

    g.setColour (background);
    g.drawVerticalLine (m_layout.list.getRight(), 0.0f, (float) m_layout.bottomBar.getY());
    g.drawVerticalLine (m_layout.viewport.getRight(), 0.0f, (float) m_layout.bottomBar.getY());
}
