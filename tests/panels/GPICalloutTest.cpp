#include <gtest/gtest.h>

#include "model/XmlHelper.h"
#include "panels/GPIComponent.h"
#include "panels/MatrixComponent.h"
#include "support/DesktopLock.h"
#include "support/RunAgain.h"
#include "support/Snapshots.h"
#include "support/WindowManager.h"

// The call-out boxes of a source selector's positions are windows of their own.

namespace
{
void deliverAsyncNotifications (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::CallOutBox* shownCallout()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int index = 0; index < desktop.getNumComponents(); ++index)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (index)); box != nullptr && box->isVisible())
            return box;
    return nullptr;
}

template <typename Widget>
Widget& widget (GPIComponent& page, const juce::String& id)
{
    return dynamic_cast<Widget&> (*page.findChildWithID (id));
}

/** Makes the KORVA M's GPI 1 a source selector on every output. */
void makeSourceSelector (juce::XmlElement& device)
{
    auto* gpi1 = device.getChildByName ("ControlSelection")->getChildByName ("GPI1");
    XmlHelper::FindChildWithId (gpi1, "ComboBox", 0)->setAttribute ("SelId", 3);
    XmlHelper::FindChildWithId (gpi1, "ComboBox", 1)->setAttribute ("SelId", 15);
    XmlHelper::FindChildWithId (gpi1, "ComboBox", 2)->setAttribute ("SelId", 4);
}

/** A KORVA M's GPI 1 as a source selector on every output, in a window of its own. */
struct CalloutPage
{
    CalloutPage()
    {
        makeSourceSelector (m_device);
        m_page = std::make_unique<GPIComponent> (0, &m_device, &m_templates.get(), DeviceInfo::getDeviceInfo (1));
        // The page at the left of a window wide enough for a box beside its edit buttons.
        m_content.setSize (760, 560);
        m_page->setBounds (0, 0, 340, 450);
        m_content.addAndMakeVisible (*m_page);
        m_window.setContentNonOwned (&m_content, true);
        m_window.setTopLeftPosition (100, 100);
        m_window.setVisible (true);

        // JUCE dismisses an open box whenever the window manager moves a window it blocks,
        // as it does with a window just shown: let that settle first.
        deliverAsyncNotifications (500);
        m_page->touched();
    }

    ~CalloutPage()
    {
        m_window.clearContentComponent();
        m_page.reset();
    }

    juce::ComboBox& presets (int position) { return widget<juce::ComboBox> (*m_page, "preset" + juce::String (position)); }
    juce::Button& editButton (int position) { return widget<juce::Button> (*m_page, "edit" + juce::String (position)); }

    /** Clicks the position's edit button until its box shows: JUCE closes a box whenever the
        window manager moves the window it blocks, which a busy machine may do well after
        the window was shown. */
    juce::CallOutBox* open (int position)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            editButton (position).triggerClick();

            for (int waited = 0; waited < 1000; waited += 50)
            {
                deliverAsyncNotifications (50);
                if (auto* box = shownCallout())
                    return box;
            }
        }
        return nullptr;
    }

    /** Escape, as the user would press it; a box only just opened lets it pass once. */
    static void close (juce::CallOutBox& box)
    {
        for (int attempt = 0; attempt < 10 && box.isVisible(); ++attempt)
        {
            box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            deliverAsyncNotifications (100);
        }
    }

    amplora::test::ScopedDesktopLock m_desktopLock;
    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    juce::XmlElement m_device { *m_templates->GetDeviceTemplate (1) };
    juce::Component m_content;
    juce::DocumentWindow m_window { "GPI", juce::Colours::white, 0 };
    std::unique_ptr<GPIComponent> m_page;
};

struct GPICallout : public ::testing::Test,
                    public CalloutPage
{
    void SetUp() override { AMPLORA_SKIP_WITHOUT_DISPLAY(); }
};
} // namespace

TEST_F (GPICallout, APointEditedByHandLeavesThePositionCustom)
{
    ASSERT_EQ (presets (1).getText(), "Default");
    ASSERT_EQ (shownCallout(), nullptr) << "no box before the first opening";

    auto* box = open (1);
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_TRUE (editButton (1).getToggleState());
    EXPECT_FALSE (editButton (2).getToggleState());

    auto* matrix = dynamic_cast<MatrixComponent*> (box->getChildComponent (0));
    ASSERT_NE (matrix, nullptr);
    EXPECT_EQ (matrix->getWidth(), 300);

    // The selected cross point, switched.
    matrix->clickAt (matrix->getLayout().getCell (matrix->getSelectedPoint()).getCentre());
    deliverAsyncNotifications();

    close (*box);
    EXPECT_FALSE (box->isVisible());
    deliverAsyncNotifications();

    EXPECT_EQ (presets (1).getText(), "Custom");
    const auto* record = XmlHelper::FindChildWithId (m_device.getChildByName ("ControlSelection")->getChildByName ("GPI1"), "ComboBox", 7);
    EXPECT_EQ (record->getIntAttribute ("SelId"), 0);
    EXPECT_EQ (record->getStringAttribute ("Value"), "Custom");
    EXPECT_FALSE (editButton (1).getToggleState());
    EXPECT_TRUE (m_page->touched());
    EXPECT_TRUE (m_page->hasChanged());
}

TEST_F (GPICallout, LeavingSourceSelectorWithABoxOpenTakesTheBoxAndItsMatrixAway)
{
    ASSERT_NE (open (2), nullptr);
    const auto presetBefore = presets (2).getText();

    m_page->setOtherRS232 (true);
    deliverAsyncNotifications (100);

    EXPECT_EQ (m_page->m_Function, GPIPresetEditing::RS232);
    EXPECT_EQ (shownCallout(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (presets (2).getText(), presetBefore) << "nothing read from matrices that are gone";
    EXPECT_EQ (XmlHelper::FindChildWithId (m_device.getChildByName ("TESSORA"), "MATRIXMOD", 20), nullptr);

    m_page->setOtherRS232 (false);
    deliverAsyncNotifications();
    widget<juce::ComboBox> (*m_page, "function").setSelectedId (3, juce::sendNotificationAsync);
    deliverAsyncNotifications();
    ASSERT_NE (open (2), nullptr) << "rebuilt with the MATRIXMOD";
    close (*shownCallout());
}

// A window the user has moved partly off the screen: each position's box still opens wholly
// on the screen, where every point of its matrix can be reached.
TEST_F (GPICallout, ABoxOfAWindowAtTheScreensEdgeStaysOnTheScreen)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    struct Case
    {
        const char* what;
        juce::Point<int> windowAt;
    };

    const Case cases[] = {
        { "over the right edge, the page on the screen", { screen.getRight() - 400, screen.getY() + 100 } },
        { "over the left edge, the page off the screen", { screen.getX() - 500, screen.getY() + 100 } },
        { "over the bottom edge, the buttons on the screen", { screen.getX() + 100, screen.getBottom() - 300 } },
        { "in the bottom right corner, the buttons on the screen", { screen.getRight() - 200, screen.getBottom() - 350 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        m_window.setTopLeftPosition (c.windowAt);
        deliverAsyncNotifications (600); // a box opened as the window manager moves it is closed

        for (int position = 1; position < 4; ++position)
        {
            SCOPED_TRACE (position);
            auto* box = open (position);
            ASSERT_NE (box, nullptr);
            EXPECT_TRUE (screen.contains (box->getScreenBounds()))
                << "the box stands at " << box->getScreenBounds().toString() << " on a screen of " << screen.toString()
                << ", its window at " << m_window.getScreenBounds().toString();
            close (*box);
        }
    }

    // Back where the window opened, as the next test's window will be.
    m_window.setTopLeftPosition (100, 100);
    deliverAsyncNotifications (600);
}

TEST_F (GPICallout, APageDeletedWhileItsBoxIsOpenIsLeftAlone)
{
    ASSERT_NE (open (3), nullptr);
    m_window.clearContentComponent();
    m_page.reset();
    deliverAsyncNotifications (100);
    EXPECT_EQ (shownCallout(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

// A program or benchmark run without an X server lays the page out and moves it as a window
// would, and an edit button opens nothing: a box on no display would be a modal window
// nobody sees.
TEST (GPICalloutWithoutADisplay, ThePageLaysOutAndItsEditButtonsOpenNothing)
{
    AMPLORA_RUN_AGAIN_THROUGH (amplora::test::withoutADisplay());
    ASSERT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    juce::XmlElement device (*templates->GetDeviceTemplate (1));
    makeSourceSelector (device);
    GPIComponent page (0, &device, &templates.get(), DeviceInfo::getDeviceInfo (1));
    juce::Component content;
    content.setSize (760, 560);
    content.addAndMakeVisible (page);
    page.setBounds (0, 0, 340, 450);
    page.setTopLeftPosition (20, 10);
    deliverAsyncNotifications();

    for (int position = 1; position < 4; ++position)
    {
        SCOPED_TRACE (position);
        auto& edit = widget<juce::Button> (page, "edit" + juce::String (position));
        ASSERT_TRUE (edit.isEnabled());
        edit.triggerClick();
        deliverAsyncNotifications();

        EXPECT_FALSE (edit.getToggleState());
        EXPECT_EQ (shownCallout(), nullptr);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST (Snapshots, GPIComponentCallout)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();
    CalloutPage page;
    auto* box = page.open (2);
    ASSERT_NE (box, nullptr);

    // The window's content with the box drawn where it stands on the screen.
    const auto pageArea = page.m_content.getScreenBounds();
    const auto area = pageArea.getUnion (box->getScreenBounds());
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (page.m_content.createComponentSnapshot (page.m_content.getLocalBounds()), pageArea.getX() - area.getX(), pageArea.getY() - area.getY());
        g.drawImageAt (box->createComponentSnapshot (box->getLocalBounds()), box->getScreenX() - area.getX(), box->getScreenY() - area.getY());
    }
    amplora::test::saveSnapshot (image, "GPIComponent-calloutOpen");

    CalloutPage::close (*box);
}
