/*
 * Tests for ControlComponent, the panel that edits a device's GPI and GPO settings. Each fixture
 * test copies a device template, can replace its ControlSelection with chosen GPI states, and
 * builds the panel on that copy. It then changes combo boxes or clicks tabs and checks the panel's
 * state and the XML it rewrites. Because changes are posted asynchronously, the message loop is
 * pumped after each step and before each check. Some tests pair the panel with a MatrixComponent
 * through markGpiDrivenOutputs and check how the output mask of source-selector GPIs decides which
 * matrix outputs the GPIs take over.
 */
#include <gtest/gtest.h>

#include "app/GpiMatrixLink.h"
#include "panels/ControlComponent.h"
#include "panels/MatrixComponent.h"
#include "support/Pixels.h"
#include "support/Snapshots.h"
#include "support/XmlText.h"

using amplora::test::countPixels;

namespace
{
// Type ids, passed to DeviceInfo::getDeviceInfo and GetDeviceTemplate.
constexpr int korva = 0, korvaM = 1;
constexpr int noFunction = 1, sourceSelector = 3, muteAll = 4, wake = 5, rs232 = 6; // item ids

void deliverAsyncNotifications()
{
    // Runs the loop for 30 ms so that notifications sent with sendNotificationAsync, and those
    // posted while building, arrive before the next check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

juce::ComboBox& functionBox (GPIComponent& page)
{
    // Finds the page's function box by component ID; the EXPECT records a failure if it is
    // missing.
    auto* box = dynamic_cast<juce::ComboBox*> (page.findChildWithID ("function"));
    EXPECT_NE (box, nullptr);
    return *box;
}

/** A GPI's stored UI state: its function and its outputs (combo-box item ids). */
juce::String gpiState (int number, int function, int outputs)
{
    // For example, gpiState (1, 3, 1) gives <GPI1> holding ComboBox id 0 with SelId 3 and ComboBox
    // id 1 with SelId 1. In the cases below, outputs 1 stands for SPK1 and 15 for every output.
    return "<GPI" + juce::String (number) + "><ComboBox id=\"0\" SelId=\"" + juce::String (function) + "\"/><ComboBox id=\"1\" SelId=\""
           + juce::String (outputs) + "\"/></GPI" + juce::String (number) + ">";
}

class ControlPanel : public ::testing::Test
{
protected:
    /** The device template of that type, with these GPI states when given. */
    ControlComponent& build (int typeId, const juce::String& gpis = {})
    {
        m_info = DeviceInfo::getDeviceInfo (typeId);
        // Copies the template, so edits land on this test's document and leave the shared template
        // as it was.
        m_device = std::make_unique<juce::XmlElement> (*m_templates->GetDeviceTemplate (typeId));

        if (gpis.isNotEmpty())
        {
            // Drops the template's own selection first, so the panel reads only the states given
            // here.
            m_device->deleteAllChildElementsWithTagName ("ControlSelection");
            m_device->addChildElement (amplora::test::parseXml ("<ControlSelection>" + gpis + "</ControlSelection>").release());
        }

        m_panel = std::make_unique<ControlComponent> (m_device.get(), &m_templates.get(), m_info);
        // The tab rectangles from ControlTabs::tabsFor and the page bounds checked below depend on
        // this size.
        m_panel->setSize (320, 700);
        deliverAsyncNotifications();
        return *m_panel;
    }

    void choose (int gpiIndex, int function)
    {
        functionBox (m_panel->getGPI (gpiIndex)).setSelectedId (function, juce::sendNotificationAsync);
        deliverAsyncNotifications();
    }

    // m_Function is zero-based and item ids are one-based, so an m_Function of 5 reads as 6,
    // rs232.
    int functionOf (int gpiIndex) { return m_panel->getGPI (gpiIndex).m_Function + 1; }

    /** The GPI's mode in CONTROLS, as "DisplayValue/StepValue". */
    juce::String controlsMode (int gpiIndex) const
    {
        const auto* controls = m_device->getChildByName ("TESSORA")->getChildByName ("CONTROLS");
        // The CONTROLS entry for a GPI has Id gpiIndex + 1, so GPI index 0 reads entry "1".
        const auto* mode = controls->getChildByAttribute ("Id", juce::String (gpiIndex + 1));
        return mode->getStringAttribute ("DisplayValue") + "/" + mode->getStringAttribute ("StepValue");
    }

    /** The live RS232 modifiers' sources. */
    juce::StringArray liveRS232Sources() const
    {
        juce::StringArray sources;

        for (auto* modifier : m_device->getChildByName ("TESSORA")->getChildWithTagNameIterator ("MODIFIER"))
        {
            const auto step = modifier->getFirstChildElement()->getIntAttribute ("StepValue");

            // Only modifiers whose first child's StepValue falls between 6 and 10 count as RS232
            // sources.
            if (step >= 6 && step <= 10)
                sources.add (juce::String (step));
        }

        return sources;
    }

    /** The device matrix's cross points of one output, as "DisplayValue/StepValue". */
    juce::StringArray matrixColumn (int output) const
    {
        const auto* matrix = m_device->getChildByName ("TESSORA")->getChildByAttribute ("Id", "20");
        juce::StringArray points;

        for (int input = 0; input < 4; ++input)
        {
            // Cross points are numbered 4 per output, so output 1, input 2 is point Id 6.
            const auto* point = matrix->getChildByAttribute ("Id", juce::String (4 * output + input));
            points.add (point->getStringAttribute ("DisplayValue") + "/" + point->getStringAttribute ("StepValue"));
        }

        return points;
    }

    // Destroys the panel in the destructor body, while the device XML and templates it points to
    // still exist.
    ~ControlPanel() override { m_panel.reset(); }

    juce::SharedResourcePointer<BinaryXmlWrapper> m_templates;
    // Each test overwrites this in build before it is used.
    DeviceInfo m_info = DeviceInfo::getDeviceInfo (0);
    std::unique_ptr<juce::XmlElement> m_device;
    std::unique_ptr<ControlComponent> m_panel;
};
} // namespace

TEST_F (ControlPanel, RS232OnOneGpiTakesBothAndAnotherFunctionReturnsBoth)
{
    build (korvaM);
    // Checked at the end: GPI 1 did not start on RS232, so following GPI 2 is a real change.
    const auto oldGpi1 = functionOf (0);

    choose (1, rs232);
    EXPECT_EQ (functionOf (0), rs232) << "GPI 1 follows GPI 2 into RS232";
    EXPECT_EQ (functionOf (1), rs232);
    EXPECT_EQ (controlsMode (0), "RS232/4");
    EXPECT_EQ (controlsMode (1), "RS232/4");
    // Four sources, not eight, although both GPIs switch to RS232.
    EXPECT_EQ (liveRS232Sources(), juce::StringArray ({ "6", "7", "8", "9" })) << "placed once, by GPI 1's page";

    choose (0, muteAll);
    EXPECT_EQ (functionOf (0), muteAll);
    EXPECT_EQ (functionOf (1), noFunction) << "GPI 2 leaves RS232 with GPI 1";
    EXPECT_EQ (controlsMode (0), "Mute All/1");
    EXPECT_EQ (controlsMode (1), "No Func/3");
    EXPECT_TRUE (liveRS232Sources().isEmpty());
    EXPECT_NE (oldGpi1, rs232);
}

TEST_F (ControlPanel, SourceSelectorsForBothOutputsOfAKorvaCoverTheMatrix)
{
    auto& control = build (korva, gpiState (1, sourceSelector, 1) + gpiState (2, sourceSelector, 2));
    // Outputs 1 and 2 combine into mask 3.
    EXPECT_EQ (control.getOutputMask(), 3);

    MatrixComponent matrix (m_device.get(), &m_templates.get(), m_info, 0, -1);
    deliverAsyncNotifications();
    markGpiDrivenOutputs (&matrix, &control, m_info.getOutputMask());
    EXPECT_TRUE (matrix.isControlledByGpi());

    choose (1, noFunction);
    // GPI 2 gives up its output, so only bit 1 remains.
    EXPECT_EQ (control.getOutputMask(), 1);
    markGpiDrivenOutputs (&matrix, &control, m_info.getOutputMask());
    EXPECT_FALSE (matrix.isControlledByGpi()) << "one output left to the matrix";

    // Either pointer may be null; these calls only have to return.
    markGpiDrivenOutputs (&matrix, nullptr, m_info.getOutputMask());
    markGpiDrivenOutputs (nullptr, &control, m_info.getOutputMask());
}

TEST_F (ControlPanel, TheOutputsSomeGpisDriveBecomeDontCareInTheMatrix)
{
    auto& control = build (korvaM, gpiState (1, sourceSelector, 1) + gpiState (2, noFunction, 1));
    MatrixComponent matrix (m_device.get(), &m_templates.get(), m_info, 0, -1);
    deliverAsyncNotifications();
    const auto spk2 = matrixColumn (1);

    markGpiDrivenOutputs (&matrix, &control, m_info.getOutputMask());
    EXPECT_FALSE (matrix.isControlledByGpi());
    // GPI 1 drives SPK1, so that column is rewritten. GPI 2 has no function and, with one output
    // still free, the matrix is not taken over as a whole.
    EXPECT_EQ (matrixColumn (0), juce::StringArray ({ "0.5 dB/1", "0.5 dB/1", "0.5 dB/1", "0.5 dB/1" })) << "SPK1, driven by GPI 1";
    EXPECT_EQ (matrixColumn (1), spk2) << "SPK2 stays the matrix's";
}

TEST_F (ControlPanel, AMarkingThatChangesNothingLeavesTheDocumentAlone)
{
    // A KORVA's matrix effect holds gains for points it does not have; rewriting them would
    // make a document that was only looked at count as edited.
    auto& control = build (korva, gpiState (1, noFunction, 1) + gpiState (2, noFunction, 1));
    MatrixComponent matrix (m_device.get(), &m_templates.get(), m_info, 0, -1);
    deliverAsyncNotifications();
    // Called before the copy below is taken, so the copy and hasChanged start from the same point.
    matrix.touched();
    const juce::XmlElement before (*m_device);

    markGpiDrivenOutputs (&matrix, &control, m_info.getOutputMask());
    // Marked twice, so a repeated marking must also leave the document and the changed flag as
    // they were.
    markGpiDrivenOutputs (&matrix, &control, m_info.getOutputMask());

    EXPECT_TRUE (m_device->isEquivalentTo (&before, false));
    EXPECT_FALSE (matrix.hasChanged());
    EXPECT_FALSE (matrix.isControlledByGpi());
}

TEST_F (ControlPanel, EachCallOfTouchedReportsOnePage)
{
    auto& control = build (korvaM);

    // Drains up to four reports left from opening; the assert then requires that none remain.
    for (int call = 0; call < 4 && control.touched(); ++call)
    {
    }

    ASSERT_FALSE (control.touched());

    choose (0, muteAll);
    choose (1, wake);
    EXPECT_TRUE (control.touched()) << "GPI 1";
    EXPECT_TRUE (control.touched()) << "GPI 2, at the next call";
    EXPECT_FALSE (control.touched());
    // Draining touched does not clear hasChanged.
    EXPECT_TRUE (control.hasChanged());
}

TEST_F (ControlPanel, GpiChangesReachTheListenersAndTheTabsChooseThePage)
{
    struct Recording : SetupComponent::Listener
    {
        void componentChanged (SetupComponent* sender) override { senders.push_back (sender); }
        std::vector<SetupComponent*> senders;
    } listener;

    auto& control = build (korvaM);
    control.addListener (&listener);

    choose (1, wake);
    // One change on a GPI page gives exactly one call, with the control itself as sender rather
    // than the page.
    EXPECT_EQ (listener.senders, std::vector<SetupComponent*> { &control });

    const auto visiblePages = [&]
    {
        return juce::String (control.getGPI (0).isVisible() ? "GPI1 " : "") + (control.getGPI (1).isVisible() ? "GPI2 " : "")
               + (control.getGPO().isVisible() ? "GPO" : "");
    };

    EXPECT_EQ (visiblePages(), "GPI1 ");
    auto& tabs = control.getTabs();
    // Clicks the centre of the tab's rectangle as tabsFor computes it for the current tab size.
    tabs.chooseAt (ControlTabs::tabsFor (tabs.getWidth(), tabs.getHeight())[ControlTabs::gpoTab].getCentre());
    EXPECT_EQ (visiblePages(), "GPO");
    tabs.chooseAt (ControlTabs::tabsFor (tabs.getWidth(), tabs.getHeight())[ControlTabs::gpi2Tab].getCentre());
    EXPECT_EQ (visiblePages(), "GPI2 ");
    // The page starts under the 32-pixel tab strip and its 1-pixel separator and fills the rest:
    // 33 + 667 = 700.
    EXPECT_EQ (control.getGPI (1).getBounds(), juce::Rectangle<int> (0, 33, 320, 667));

    control.removeListener (&listener);
}

TEST_F (ControlPanel, OpeningLeavesEachGpiPageOfferingWhatChoosingItsTabAgainOffers)
{
    // Opening makes the two pages agree; choosing the other page's tab and coming back makes a
    // page follow the other GPI as it stands. Both must leave the same choices open.
    struct Case
    {
        const char* what;
        juce::String gpis;
    };

    const Case cases[] = {
        { "GPI 1 on RS232, GPI 2 a source selector on every output", gpiState (1, rs232, 1) + gpiState (2, sourceSelector, 15) },
        { "GPI 1 on RS232, GPI 2 a source selector on SPK1", gpiState (1, rs232, 1) + gpiState (2, sourceSelector, 1) },
        { "GPI 1 Mute All, GPI 2 a source selector on SPK1", gpiState (1, muteAll, 1) + gpiState (2, sourceSelector, 1) },
        { "GPI 1 a source selector on SPK1, GPI 2 on RS232", gpiState (1, sourceSelector, 1) + gpiState (2, rs232, 1) },
        { "both source selectors on SPK1", gpiState (1, sourceSelector, 1) + gpiState (2, sourceSelector, 1) },
    };

    // The items a page's function and source-selector output boxes leave enabled.
    const auto offered = [] (GPIComponent& page)
    {
        juce::StringArray items;

        for (const auto* id : { "function", "sourceSelectorOutputs" })
        {
            // Lists the ids of enabled items only, so a choice the other GPI rules out shows as
            // missing.
            auto& box = dynamic_cast<juce::ComboBox&> (*page.findChildWithID (id));
            juce::StringArray enabled;
            for (int item = 0; item < box.getNumItems(); ++item)
                if (box.isItemEnabled (box.getItemId (item)))
                    enabled.add (juce::String (box.getItemId (item)));
            items.add (juce::String (id) + ": " + enabled.joinIntoString (" "));
        }

        return items.joinIntoString ("; ");
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& control = build (korvaM, c.gpis);
        // Recorded straight after opening, before any tab is chosen.
        const juce::String opened[] = { offered (control.getGPI (0)), offered (control.getGPI (1)) };

        auto& tabs = control.getTabs();
        const auto choose = [&tabs] (int tab)
        {
            tabs.chooseAt (ControlTabs::tabsFor (tabs.getWidth(), tabs.getHeight())[(size_t) tab].getCentre());
            deliverAsyncNotifications();
        };

        // Going to GPI 2 and then back to GPI 1 makes each page follow the other GPI as it stands.
        // Neither step may change what the page offers.
        choose (ControlTabs::gpi2Tab);
        EXPECT_EQ (offered (control.getGPI (1)), opened[1]) << "GPI 2";
        choose (ControlTabs::gpi1Tab);
        EXPECT_EQ (offered (control.getGPI (0)), opened[0]) << "GPI 1, the page shown on opening";
        EXPECT_FALSE (control.hasChanged()) << "choosing tabs is no edit";
    }
}

TEST_F (ControlPanel, DrawsTheChosenTabInAccentAndASeparatorUnderTheTabs)
{
    auto& control = build (korvaM);
    const auto image = amplora::test::render (control);

    // Row 32 lies under the tabs, and all 320 of its pixels are the separator colour.
    EXPECT_EQ (countPixels (image, juce::Colours::lightgrey, { 0, 32, 320, 1 }), 320) << "separator";
    // The rectangles are x, y, width, height: the first covers the GPI 1 tab, the second the GPI 2
    // tab.
    EXPECT_GT (countPixels (image, juce::Colour (0xFF0171F1), { 32, 1, 72, 20 }), 100) << "GPI 1 chosen";
    EXPECT_EQ (countPixels (image, juce::Colour (0xFF0171F1), { 124, 1, 164, 20 }), 0);
    EXPECT_GT (countPixels (image, juce::Colour (0xFF969696), { 124, 1, 164, 20 }), 5) << "grey captions";
}

TEST (Snapshots, ControlComponent)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    // Indexed by tab, so this order follows the tab indices from 0 to numTabs - 1.
    const char* const names[] = { "gpi1", "gpi2", "gpo" };

    for (const int typeId : { korva, korvaM })
    {
        juce::XmlElement device (*templates->GetDeviceTemplate (typeId));
        ControlComponent control (&device, &templates.get(), DeviceInfo::getDeviceInfo (typeId));
        control.setSize (320, 700);
        deliverAsyncNotifications();

        auto& tabs = control.getTabs();

        for (int tab = 0; tab < ControlTabs::numTabs; ++tab)
        {
            tabs.chooseAt (ControlTabs::tabsFor (tabs.getWidth(), tabs.getHeight())[(size_t) tab].getCentre());
            // Names take the form ControlComponent-<device name without spaces>-<tab>.
            amplora::test::snapshot (control, "ControlComponent-" + DeviceInfo::getDeviceInfo (typeId).getName().removeCharacters (" ") + "-" + names[tab]);
        }
    }
}
