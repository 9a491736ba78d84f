/*
 * Shows one application document as a column of device cards and keeps exactly one of them
 * selected. The constructor prepares the Device elements through DiagramDocument and adds one card
 * per usable element; refit sizes the view and resized places the cards, the buttons and the
 * description overlay. Selection goes through selectDevice, which moves the selected card's
 * shortcuts and tells the listeners; adding, deleting and a card's change broadcast all end in it.
 * Before a card's element is replaced or removed, listeners get deviceReleasing so that they can
 * let go of what they built on it.
 */
#include "app/DiagramView.h"

#include "app/DiagramDocument.h"

bool DiagramView::m_showDesc = false;

namespace
{
constexpr const char* getSettingsShortcut = "CTRL + G";
constexpr const char* lockShortcut = "CTRL + L";
constexpr int margin = 10;
} // namespace

DiagramView::DiagramView (juce::XmlElement* application, BinaryXmlWrapper* templates, int viewFlags, MessageBoxes& boxes)
    : m_Application (application),
      m_Flags (viewFlags),
      m_Description (*application),
      m_Templates (templates),
      m_Boxes (boxes)
{
    jassert (m_Application != nullptr && m_Templates != nullptr);

    // A click gives the view the focus, so that the Delete key reaches it.
    setWantsKeyboardFocus (true);

    // Starting from the list area's 400 pixels keeps the view at least that wide, even with no
    // card.
    int widest = m_ListArea.getWidth();

    for (const auto& device : DiagramDocument::prepareDevices (*m_Application, *m_Templates))
        widest = juce::jmax (widest, addCard (device.element, device.info)->getWidth());

    // The first card is marked directly rather than through selectDevice, so no listener is told,
    // no shortcut moves and m_SelectedIndex stays -1. The first selectDevice call, even with index
    // 0, then counts as a change.
    if (auto* first = m_Cards.getFirst())
        first->Select (true);

    m_ListArea.setWidth (widest);

    m_AddButton.addShortcut (juce::KeyPress::createFromDescription ("CTRL + N"));
    m_DeleteButton.addShortcut (juce::KeyPress::createFromDescription ("CTRL + D"));

    // Hidden buttons take no shortcuts: a view without them cannot add or delete by keys.
    for (auto* button : std::initializer_list<juce::Button*> { &m_AddButton, &m_DeleteButton })
    {
        button->addListener (this);
        addChildComponent (button);
        button->setVisible (canAddAndDelete());
    }

    addChildComponent (m_Description);
    // The overlay opens the way the last view left it.
    m_Description.setVisible (m_showDesc);

    m_InfoButton.addListener (this);
    m_InfoButton.setToggleState (m_showDesc, juce::dontSendNotification);
    addAndMakeVisible (m_InfoButton);

    refit();
}

DiagramView::~DiagramView()
{
    // The view unhooks itself from every card and button it registered with before its members are
    // destroyed.
    for (auto* card : m_Cards)
        card->removeChangeListener (this);

    for (auto* button : std::initializer_list<juce::Button*> { &m_AddButton, &m_DeleteButton, &m_InfoButton })
        button->removeListener (this);
}

DiagramDevice* DiagramView::addCard (juce::XmlElement* device, const DeviceInfo& info)
{
    // Numbers are 1-based and follow the current count, so cards are numbered in document order;
    // deleting a card renumbers the rest.
    auto* card = m_Cards.add (new DiagramDevice (m_Cards.size() + 1, device, (m_Flags & EditableLabels) != 0, info, m_Boxes));
    // Behind everything else, so that the description overlay stays in front of every card.
    addAndMakeVisible (card, 0);
    card->addChangeListener (this);
    // Both callbacks hold a raw pointer to the card, but they are stored in the card itself, so
    // they cannot outlive it.
    card->onReadbackStarting = [this, card]
    { m_Listeners.call ([this, card] (Listener& l)
                        { l.readbackStarting (this, *card); }); };
    card->onContentReleasing = [this, card]
    { tellReleasing (*card); };
    return card;
}

void DiagramView::tellReleasing (DiagramDevice& card)
{
    m_Listeners.call ([this, &card] (Listener& l)
                      { l.deviceReleasing (this, card); });
}

void DiagramView::addListener (Listener* listener)
{
    if (listener != nullptr)
        m_Listeners.add (listener);
}

void DiagramView::removeListener (Listener* listener)
{
    m_Listeners.remove (listener);
}

void DiagramView::selectDevice (int index, bool force)
{
    // This also drops -1, the index getSelectedIndex reports when no card is selected.
    if (! juce::isPositiveAndBelow (index, m_Cards.size()))
        return;

    // Every card but the selected one loses the shortcuts.
    for (int i = 0; i < m_Cards.size(); ++i)
    {
        auto* card = m_Cards[i];
        const bool selected = i == index;
        auto* getSettings = card->getGetSettingsButton();
        auto* lock = card->getPasswordbutton();

        // Clearing every card first, the selected one included, keeps repeated selections from
        // stacking the same shortcut.
        getSettings->clearShortcuts();
        lock->clearShortcuts();

        if (selected)
        {
            getSettings->addShortcut (juce::KeyPress::createFromDescription (getSettingsShortcut));
            lock->addShortcut (juce::KeyPress::createFromDescription (lockShortcut));
        }

        card->Select (selected);
    }

    // m_SelectedIndex follows only calls made here. Choosing the same index again reports
    // selectionRepeated unless force is set; deletion and card changes set force so that listeners
    // rebuild.
    if (index != m_SelectedIndex || force)
    {
        m_SelectedIndex = index;
        m_Listeners.call ([this] (Listener& l)
                          { l.diagramViewChanged (this); });
    }
    else
    {
        m_Listeners.call ([this] (Listener& l)
                          { l.selectionRepeated (this); });
    }
}

void DiagramView::commitLabelEdits()
{
    for (auto* card : m_Cards)
        card->commitLabelEdits();
}

juce::Array<bool> DiagramView::getLocks() const
{
    juce::Array<bool> locks;

    for (auto* card : m_Cards)
        locks.add (card->getPasswordbutton()->getToggleState());

    return locks;
}

void DiagramView::setLocks (const juce::Array<bool>& locks)
{
    // juce::Array returns false for an index past its end, so extra cards stay unlocked, and extra
    // entries are ignored.
    for (int i = 0; i < m_Cards.size(); ++i)
        m_Cards[i]->getPasswordbutton()->setToggleState (locks[i], juce::dontSendNotification);
}

int DiagramView::getSelectedIndex() const
{
    // This reads the cards' own flags rather than m_SelectedIndex, so it also sees the
    // constructor's direct selection of the first card.
    for (int i = 0; i < m_Cards.size(); ++i)
        if (m_Cards[i]->isSelected())
            return i;

    return -1;
}

DiagramDevice* DiagramView::getSelectedDevice() const
{
    // OwnedArray returns null for -1, so with no selection this gives null.
    return m_Cards[getSelectedIndex()];
}

juce::XmlElement* DiagramView::getSelectedDeviceXml() const
{
    auto* card = getSelectedDevice();
    return card != nullptr ? card->getXml() : nullptr;
}

bool DiagramView::hasChanged()
{
    for (auto* card : m_Cards)
        if (card->hasChanged())
            return true;

    // A changed card is reported without touching m_Changed; the add/delete flag is read and
    // cleared only when no card has changed.
    return std::exchange (m_Changed, false);
}

int DiagramView::getCardsHeight() const
{
    int total = 0;

    for (auto* card : m_Cards)
        total += card->getHeight();

    return total;
}

void DiagramView::refit()
{
    const auto total = getCardsHeight();
    // The width only grows: deleting the widest card does not make the view narrower.
    int widest = m_ListArea.getWidth();

    for (auto* card : m_Cards)
        widest = juce::jmax (widest, card->getWidth());

    // The button row starts right below the last card.
    m_ListArea.setY (total);
    m_ListArea.setWidth (widest);

    m_Description.setTopLeftPosition (margin, margin);
    // The overlay is fitted before its bottom is read for the height.
    m_Description.fitToWidth (widest - 2 * margin);

    const auto height = DiagramDocument::diagramHeight (total, canAddAndDelete(), m_Description.getBottom());
    // The comparison has to come before setSize, because afterwards the sizes always match.
    const auto sizeChanges = getWidth() != widest || getHeight() != height;
    setSize (widest, height);

    // The cards and buttons move with the cards even when the size stays the same.
    if (! sizeChanges)
        resized();
}

void DiagramView::resized()
{
    for (int k = 0; k < m_Cards.size(); ++k)
        m_Cards[k]->setTopLeftPosition (0, k * m_Cards.getFirst()->getHeight());

    if (canAddAndDelete())
    {
        // With the row at y 420, Add goes to (10, 430) and Delete one 20-pixel button plus a
        // margin further right, at (40, 430).
        m_AddButton.setBounds (m_ButtonArea.withPosition (m_ListArea.getX() + margin, m_ListArea.getY() + margin));
        m_DeleteButton.setBounds (m_AddButton.getBounds().translated (m_ButtonArea.getWidth() + margin, 0));
    }

    // The Info button stays at the top right, 30 pixels in from the view's edge.
    m_InfoButton.setBounds (m_ButtonArea.withPosition (getWidth() - 30, margin));
}

void DiagramView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void DiagramView::mouseUp (const juce::MouseEvent& event)
{
    // The press position is used rather than the release, so a drag selects the card it began on.
    // A press outside every card selects nothing.
    const auto position = event.getEventRelativeTo (this).getMouseDownPosition();

    for (int i = 0; i < m_Cards.size(); ++i)
    {
        if (m_Cards[i]->getBounds().contains (position))
        {
            selectDevice (i, false);
            return;
        }
    }
}

bool DiagramView::keyPressed (const juce::KeyPress& key)
{
    // Every other key goes on to the main window's shortcuts.
    if (key.getKeyCode() != juce::KeyPress::deleteKey || ! canAddAndDelete())
        return false;

    // The key counts as handled even when deleteSelectedDevice asks and is refused, or has only
    // one card.
    deleteSelectedDevice();
    return true;
}

void DiagramView::buttonClicked (juce::Button* button)
{
    if (button == &m_AddButton)
        showAddMenu();
    else if (button == &m_DeleteButton)
        deleteSelectedDevice();
    else if (button == &m_InfoButton)
        showDescription (m_InfoButton.getToggleState());
}

void DiagramView::showAddMenu()
{
    juce::PopupMenu menu;

    // Item ids are the type id plus 1, because the menu reports 0 when it is dismissed.
    for (int typeId = 0; typeId < DeviceInfo::numTypes; ++typeId)
        menu.addItem (typeId + 1, DeviceInfo::getDeviceInfo (typeId).getName());

    // The view may be destroyed while the menu is open; the SafePointer then reads null and the
    // choice is dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&m_AddButton),
                        [safeThis = SafePointer<DiagramView> (this)] (int chosen)
                        {
                            // 0 is a dismissed menu, which addDevice refuses like any bad id.
                            if (safeThis != nullptr)
                                safeThis->addDevice (chosen - 1);
                        });
}

DiagramDevice* DiagramView::addDevice (int typeId)
{
    auto* device = DiagramDocument::appendDevice (*m_Application, *m_Templates, typeId);

    // An invalid type or a missing template adds no card and sets no change flag.
    if (device == nullptr)
        return nullptr;

    auto* card = addCard (device, DeviceInfo::getDeviceInfo (typeId));
    m_Changed = true;
    // The new card is last, so its index is new and listeners rebuild.
    selectDevice (m_Cards.size() - 1, false);
    refit();
    scrollToSelected();
    return card;
}

void DiagramView::deleteSelectedDevice()
{
    const auto index = getSelectedIndex();

    // The last remaining card is never deleted, and nothing is asked when no card is selected.
    if (m_Cards.size() < 2 || index < 0)
        return;

    if (! m_Boxes.askTwoButtons (juce::MessageBoxIconType::QuestionIcon, "Delete", "Do you want to delete the selected device?"))
        return;

    auto* card = m_Cards[index];
    // Listeners let go of the element while it is still in the document. The card is then unhooked
    // so that its broadcasts no longer reach this view.
    tellReleasing (*card);
    card->removeChangeListener (this);
    m_Changed = true;

    // The element leaves the document first but lives until the listeners have rebuilt
    // whatever they built on it.
    const auto removed = DiagramDocument::detachDevice (*m_Application, card->getXml());
    // Removing the card destroys it, while its element lives on in removed.
    m_Cards.remove (index);

    for (int i = 0; i < m_Cards.size(); ++i)
        m_Cards[i]->setNumber (i + 1);

    // Deleting index 2 selects 1, and deleting index 0 selects the new index 0; force makes
    // listeners rebuild even then. removed frees the element only when this function returns,
    // after the listeners have run.
    selectDevice (DiagramDocument::indexAfterDeleting (index), true);
    refit();
    scrollToSelected();
}

void DiagramView::scrollToSelected()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    auto* card = getSelectedDevice();

    if (viewport == nullptr || card == nullptr)
        return;

    // The last card brings the button row under it along, so that Add and Delete stay in reach.
    auto wanted = card->getBounds();

    if (card == m_Cards.getLast() && canAddAndDelete())
        wanted = wanted.getUnion (m_ListArea);

    // The top wins when the viewport is too low for all of it.
    const auto shown = viewport->getViewArea();
    // When the card is above the visible area it moves to the top; when it is already below the
    // top, the current top is kept for now.
    auto top = juce::jmin (shown.getY(), wanted.getY());

    if (wanted.getBottom() > shown.getBottom())
        top = juce::jmin (wanted.getY(), wanted.getBottom() - shown.getHeight());

    viewport->setViewPosition (shown.getX(), top);
}

void DiagramView::showDescription (bool shouldShow)
{
    // Writing the static flag makes views built later open the same way.
    m_showDesc = shouldShow;
    m_InfoButton.setToggleState (shouldShow, juce::dontSendNotification);
    m_Description.setVisible (shouldShow);
    refit();
}

void DiagramView::refreshDescription()
{
    // The view refits only when readFrom returns true.
    if (m_Description.readFrom (*m_Application))
        refit();
}

// Forcing makes listeners rebuild on the same index; with no card selected, the index is -1 and
// selectDevice ignores it.
void DiagramView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A card's element was replaced: whoever built on it rebuilds.
    selectDevice (getSelectedIndex(), true);
}
