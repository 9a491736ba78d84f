#include <gtest/gtest.h>

#include "support/DesktopLock.h"
#include "support/WindowManager.h"
#include "widgets/ModalWindow.h"

namespace WindowManager = amplora::test::WindowManager;

namespace
{
/** The windows a dialog may open among: a main window with a component inside it, a dialog
    and a box over it, and a pop-up (a menu or a call-out box), all on the desktop, hidden. */
struct Scene
{
    enum Part
    {
        none,
        main,
        inMain, ///< a component inside the main window
        dialog,
        box,
        popUp
    };

    Scene()
    {
        m_inMain.setBounds (10, 10, 100, 40);
        m_main.setContentNonOwned (&m_inMain, false);

        for (auto* window : { &m_main, &m_dialog, &m_box })
        {
            window->setUsingNativeTitleBar (true);
            window->setSize (400, 300);
            window->addToDesktop();
        }

        m_popUp.setSize (200, 100);
        m_popUp.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    }

    ~Scene()
    {
        for (int i = juce::ModalComponentManager::getInstance()->getNumModalComponents(); --i >= 0;)
            juce::ModalComponentManager::getInstance()->getModalComponent (i)->exitModalState (0);

        m_main.clearContentComponent();
    }

    juce::Component* get (Part part)
    {
        switch (part)
        {
            case main:
                return &m_main;
            case inMain:
                return &m_inMain;
            case dialog:
                return &m_dialog;
            case box:
                return &m_box;
            case popUp:
                return &m_popUp;
            case none:
                break;
        }

        return nullptr;
    }

    juce::uint64 idOf (Part part)
    {
        auto* component = get (part);
        return component != nullptr ? WindowManager::idOf (*component->getTopLevelComponent()) : 0;
    }

private:
    juce::Component m_inMain;
    juce::DocumentWindow m_main { "Main", juce::Colours::white, juce::DocumentWindow::allButtons, false };
    juce::DocumentWindow m_dialog { "Dialog", juce::Colours::white, juce::DocumentWindow::closeButton, false };
    juce::DocumentWindow m_box { "Box", juce::Colours::white, juce::DocumentWindow::closeButton, false };
    juce::Component m_popUp;
};
} // namespace

// A dialog about to open belongs to the window it will block, which the window manager then
// keeps it above: the topmost modal window, else the window it opens near. What the window
// manager reads is the dialog's WM_TRANSIENT_FOR, read back here from the X server.
TEST (ModalWindow, ADialogBelongsToTheWindowItBlocks)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    const amplora::test::ScopedDesktopLock desktop; // its windows take the focus
    using Part = Scene::Part;

    struct Case
    {
        const char* what;
        std::vector<Part> shown;
        std::vector<Part> modal; ///< in the order they became modal
        Part near;
        Part owner;
    };

    const Case cases[] = {
        { "nothing modal: the window it opens near", { Part::main, Part::dialog }, {}, Part::inMain, Part::main },
        { "a dialog runs: that dialog, wherever it opens", { Part::main, Part::dialog }, { Part::dialog }, Part::inMain, Part::dialog },
        { "a box runs over the dialog: the box", { Part::main, Part::dialog, Part::box }, { Part::dialog, Part::box }, Part::inMain, Part::box },
        { "a pop-up runs over the dialog: the dialog under it", { Part::main, Part::dialog, Part::popUp }, { Part::dialog, Part::popUp }, Part::inMain, Part::dialog },
        { "only a pop-up runs: the window it opens near", { Part::main, Part::popUp }, { Part::popUp }, Part::inMain, Part::main },
        { "a component of the main window is modal (a label being edited): the main window", { Part::main, Part::dialog }, { Part::inMain }, Part::none, Part::main },
        { "no other window shows: none", {}, {}, Part::inMain, Part::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Scene scene;

        for (auto part : c.shown)
            scene.get (part)->setVisible (true);

        for (auto part : c.modal)
            scene.get (part)->enterModalState (false);

        EXPECT_EQ (ModalWindow::findBlockedWindow (scene.get (c.near)), c.owner == Part::none ? nullptr : scene.get (c.owner));

        // A new dialog, on the desktop and not yet shown, as each of the program's is marked.
        juce::DialogWindow opening ("Opening", juce::Colours::white, true, false);
        opening.setSize (200, 100);
        opening.addToDesktop();
        ModalWindow::keepAbove (opening, scene.get (c.near));

        EXPECT_EQ (WindowManager::ownerOf (WindowManager::idOf (opening)), scene.idOf (c.owner));
    }
}
