#include <gtest/gtest.h>

#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "support/DesktopLock.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

using amplora::test::ModalScript;

namespace
{
/** Adds a device of this model through the diagram's "+" button and its menu, as a user
    does; true once its card is there. A menu closes when the window manager reconfigures a
    window (another test program's, on a shared display): it is opened again then. */
bool addThroughTheMenu (DiagramView& view, const juce::String& model)
{
    const auto before = view.getNumCards();

    for (int attempt = 0; attempt < 3 && view.getNumCards() == before; ++attempt)
    {
        ModalScript user ({ { "the add menu",
                              [] (juce::Component& modal)
                              { return ! ModalScript::menuItems (modal).empty(); },
                              [&model] (juce::Component& modal)
                              {
                                  for (auto* item : ModalScript::menuItems (modal))
                                      if (item->getTitle() == model)
                                          item->getActions().invoke (juce::AccessibilityActionType::press);
                              } } },
                          3000);
        view.getAddButton().triggerClick();

        for (int round = 0; round < 400 && view.getNumCards() == before && user.failure.isEmpty(); ++round)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    // The main window rebuilds the panels and lays itself out again on the selection.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return view.getNumCards() == before + 1;
}

/** The part of the component the viewport shows, in the viewed component's coordinates. */
bool isWhollyShown (juce::Viewport& viewport, juce::Component& component)
{
    const auto area = viewport.getViewArea();
    const auto bounds = viewport.getViewedComponent()->getLocalArea (component.getParentComponent(), component.getBounds());
    return area.contains (bounds);
}
} // namespace

TEST (DiagramScroll, ACardAddedWithThePlusButtonIsScrolledWhollyIntoViewWithPlusAndDelete)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop;
    const amplora::test::ScopedTemporaryHome home;

    // The smallest window, one of middle size and the largest.
    for (const auto height : { 600, 800, 1080 })
    {
        SCOPED_TRACE (height);
        AmploraApplication::MainWindow window;
        auto& content = *dynamic_cast<MainContentComponent*> (window.getContentComponent());
        window.setSize (1024, height);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        auto* view = content.getDiagramView();
        ASSERT_NE (view, nullptr);
        auto* viewport = view->findParentComponentOfClass<juce::Viewport>();
        ASSERT_NE (viewport, nullptr);

        for (const juce::String model : { "KORVA 70", "KORVA", "KORVA M", "KORVA 70" })
        {
            SCOPED_TRACE (model);
            ASSERT_TRUE (addThroughTheMenu (*view, model));

            auto* card = view->getSelectedDevice();
            ASSERT_EQ (card, view->getCard (view->getNumCards() - 1));
            EXPECT_TRUE (isWhollyShown (*viewport, *card)) << "view " << viewport->getViewArea().toString() << ", card " << card->getBounds().toString();
            EXPECT_TRUE (isWhollyShown (*viewport, view->getAddButton()));
            EXPECT_TRUE (isWhollyShown (*viewport, view->getDeleteButton()));
        }
    }
}
