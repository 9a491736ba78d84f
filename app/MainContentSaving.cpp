// The main window's Save: the save dialog on the working copy, the list told of the file
// written, and the diagram built again on the saved document as the user left it.

#include "app/MainContentComponent.h"

#include "model/SharedInfo.h"
#include "model/XmlHelper.h"

namespace
{
const juce::String savePromptTitle { "Save current application?" };

/** The texts of an application document that saving may change, to put back when nothing
    was written. */
class DocumentTexts
{
public:
    explicit DocumentTexts (const juce::XmlElement& application)
    {
        for (const auto& tag : tags)
            if (const auto* child = application.getChildByName (tag))
                m_texts.set (tag, child->getAllSubText());
    }

    void restoreInto (juce::XmlElement& application) const
    {
        for (const auto& tag : tags)
        {
            if (m_texts.containsKey (tag))
                XmlHelper::SetTextElement (&application, tag, m_texts[tag]);
            else
                XmlHelper::RemoveChildrenWithTagName (application, tag);
        }
    }

private:
    static inline const juce::StringArray tags { "Title", "Author", "Description", "SvnRevision" };
    juce::StringPairArray m_texts;
};
} // namespace

int MainContentComponent::askToSave (const juce::String& text)
{
    return m_boxes.askThreeButtons (juce::MessageBoxIconType::QuestionIcon, savePromptTitle, text, "Yes", "No", "Cancel");
}

juce::File MainContentComponent::runSaveDialog()
{
    commitLabelEdits();

    if (m_rows.size() == 0 || m_application == nullptr)
        return {};

    const auto* loadedRow = m_rows[m_selectedRow];
    const bool factory = loadedRow != nullptr && loadedRow->IsFactoryRow();
    const DocumentTexts factoryTexts (*m_application);

    // A factory application is saved as the user's own: the dialog does not offer its texts.
    if (factory)
    {
        XmlHelper::SetApplicationTitle (m_application.get(), "Title");
        XmlHelper::SetApplicationAuthor (m_application.get(), "Author");
        XmlHelper::SetApplicationDescription (m_application.get(), "Description");
    }

    const auto written = m_saveDialog.run (*m_application, SharedInfo::ProgramSvnRev, this);

    if (written == juce::File())
    {
        // The diagram shows this very element: its texts are put back in place.
        if (factory)
            factoryTexts.restoreInto (*m_application);

        // A write that failed kept the texts typed in the dialog, for the next try: the
        // overlay shows them, as the document now holds them.
        showDocumentTexts();
        return {};
    }

    refreshFiles (true, written);
    {
        const juce::ScopedValueSetter<bool> quietly (m_selectingQuietly, true);
        m_listBox->updateContent();
    }
    m_listBox->repaint();

    // A listed file is shown afresh from its row; any other stays the working copy on screen.
    if (m_rows.indexOfFile (written) < 0)
        showDocumentTexts();

    return written;
}

void MainContentComponent::showDocumentTexts()
{
    // The overlay was built from the texts the document had before the dialog.
    if (m_diagramView != nullptr)
        m_diagramView->refreshDescription();
}

void MainContentComponent::saveCurrentApplication()
{
    const auto* loadedRow = m_rows[m_selectedRow];
    const auto written = runSaveDialog();

    if (written == juce::File())
        return;

    m_changed = false;
    const int writtenRow = m_rows.indexOfFile (written);

    if (writtenRow < 0)
    {
        // Saved outside the list (another extension): the working copy stays as it is.
        m_selectedRow = m_rows.indexOf (loadedRow);
        showRowSelected (m_selectedRow);
        return;
    }

    // The saved document is shown afresh as the user left it: the same card selected, every
    // card locked as it was, the view where it was, and a synchronised amplifier stays
    // synchronised. The document is the same, only its file is new.
    const auto shown = diagramShown();
    const bool wasSyncing = m_syncEnabled;

    // A transfer under way sends its own copy: it finishes on its own while the cards are built
    // again, and the rebuilt card shows it. Edits it does not carry go at the next tick.
    const bool unsent = wasSyncing && touched();

    m_selectedRow = writtenRow;
    showRowSelected (writtenRow);
    {
        const juce::ScopedValueSetter<bool> keeping (m_rebuildingSyncedDiagram, wasSyncing);
        showDocument (*m_rows[writtenRow]->m_Xml, false, shown);
    }

    if (wasSyncing)
        keepSyncThroughRebuild (unsent);
}

MainContentComponent::DiagramShown MainContentComponent::diagramShown() const
{
    if (m_diagramView == nullptr)
        return {};

    int sendingCardIndex = -1;

    for (int index = 0; index < m_diagramView->getNumCards(); ++index)
        if (m_transferShown && m_diagramView->getCard (index) == m_sendingCard.getComponent())
            sendingCardIndex = index;

    juce::Array<int> panelPages;

    for (const auto* panel : m_panels)
        panelPages.add (panel->getShownPage());

    return { juce::jmax (0, m_diagramView->getSelectedIndex()), m_diagramView->getLocks(), m_viewport->getViewPosition(), sendingCardIndex, panelPages };
}

bool MainContentComponent::confirmClose()
{
    checkForChanges();

    if (m_changed)
    {
        switch (askToSave ("Do you want to save the current application before closing?"))
        {
            case saveAnswer:
                saveCurrentApplication();

                if (m_changed)
                    return false; // not saved: the window stays with the edits
                break;

            case discardAnswer:
                break;

            default:
                return false;
        }
    }

    // Only a confirmed close ends synchronisation: a cancelled one leaves everything as it was.
    syncEnable (false);
    return true;
}
