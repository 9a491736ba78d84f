// The setup panels of a device whose GPI settings were converted from the old form, or that a
// file of the current form left incomplete, as the main window builds them: what they complete
// on opening is no edit, what the user does is.

#include <gtest/gtest.h>

#include "app/DiagramDocument.h"
#include "app/SetupPanels.h"
#include "model/RowItem.h"
#include "model/SharedInfo.h"
#include "panels/ControlComponent.h"
#include "panels/MatrixComponent.h"
#include "support/IncompleteApplication.h"
#include "support/OldGpiApplication.h"
#include "support/TestSupport.h"

using amplora::test::IncompleteApplication;
using amplora::test::OldGpiApplication;

namespace
{
constexpr int controlTab = 3;

void deliverAsyncNotifications()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

struct IgnoredNotices : RowItem::Notifier
{
    void ShowNotice (const juce::String&, const juce::String&) override {}
};

/** The old application's document as the list reads it, after a change to the old file; or
    as it reads it the next time, from the converted file written back in its place. */
std::unique_ptr<juce::XmlElement> readOldApplication (const std::function<void (juce::XmlElement&)>& changeOldFile, bool writtenBack = false)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    auto old = OldGpiApplication::build (*store);
    changeOldFile (*old);

    const auto file = SharedInfo::GetApplicationDocFolder().getChildFile ("Old Hall.sapl");
    old->writeTo (file);
    RowItem row (file);
    EXPECT_TRUE (row.m_Converted);

    if (! writtenBack)
        return std::move (row.m_Xml);

    IgnoredNotices notices;
    EXPECT_EQ (row.backupIfConverted (notices), RowItem::BackupResult::rewritten);
    RowItem again (file);
    EXPECT_FALSE (again.m_Converted);
    return std::move (again.m_Xml);
}

/** The device of that name as the diagram prepares it for its card, with its type. */
DiagramDocument::UsableDevice deviceNamed (juce::XmlElement& application, const juce::String& name)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    for (const auto& device : DiagramDocument::prepareDevices (application, *store))
        if (device.element->getStringAttribute ("name") == name)
            return device;

    throw std::runtime_error ("no device " + name.toStdString());
}

std::unique_ptr<juce::XmlElement> factoryApplication (const juce::String& title)
{
    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    for (const auto* application : *store->GetArrayOf (ApplicationTemplates))
        if (application->getChildElementAllSubText ("Title", {}) == title)
            return std::make_unique<juce::XmlElement> (*application);

    throw std::runtime_error ("no factory application " + title.toStdString());
}

struct Panels
{
    explicit Panels (const DiagramDocument::UsableDevice& device)
    {
        makeSetupPanels (panels, *device.element, store.get(), device.info);
        deliverAsyncNotifications();
    }

    ControlComponent& control() { return dynamic_cast<ControlComponent&> (*panels[controlTab]); }

    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::OwnedArray<SetupComponent> panels;
};
} // namespace

TEST (OldApplicationPanels, ASourceSelectorOpensUnchangedAndACallOutEditCountsAtOnce)
{
    const amplora::test::ScopedTemporaryHome home;

    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<juce::XmlElement>()> open;
        const char* device;
        int gpi;
    };

    const auto incomplete = []
    {
        juce::SharedResourcePointer<BinaryXmlWrapper> store;
        return IncompleteApplication::build (*store);
    };

    const Case cases[] = {
        { "converted from the old form", []
          { return readOldApplication ([] (juce::XmlElement&) {}); },
          "Stage",
          0 },
        { "converted and written back, opened again", []
          { return readOldApplication ([] (juce::XmlElement&) {}, true); },
          "Stage",
          0 },
        { "a factory application", []
          { return factoryApplication ("Two Stereo Sources"); },
          "Two Stereo Sources",
          0 },
        { "current form without the MATRIXMODs, GPI 1", incomplete, "Two Selectors", 0 },
        { "current form without the MATRIXMODs, GPI 2", incomplete, "Two Selectors", 1 },
        { "current form without the MATRIXMODs, GPI 1 leaving GPI 2's outputs", incomplete, "Crossed Selectors", 0 },
        { "current form without the MATRIXMOD, GPI 1 on one output", incomplete, "One Selector", 0 },
        { "current form, a MATRIXMOD short of matrices", incomplete, "Short Selector", 0 },
    };

    // After opening, each edit counts at once: a click in a position's call-out matrix (the
    // box closing fills in the position's preset only later, after the window may already
    // have asked), or another preset for a position.
    const std::pair<const char*, std::function<void (GPIComponent&)>> edits[] = {
        { "a matrix point", [] (GPIComponent& gpi)
          {
              auto* matrix = dynamic_cast<MatrixComponent*> (gpi.getPositionMatrix (1));
              ASSERT_NE (matrix, nullptr);
              ASSERT_NE (gpi.getOutputMask(), 0);
              // IN1 to the first output the GPI drives: a click turns it on, or selects it
              // when it is on, and a second click then turns it off.
              const auto point = 4 * juce::findHighestSetBit ((juce::uint32) (gpi.getOutputMask() & -gpi.getOutputMask()));
              const auto clicks = matrix->getPoint (point).isOn() && matrix->getSelectedPoint() != point ? 2 : 1;
              matrix->setSize (300, 400);

              for (int click = 0; click < clicks; ++click)
                  matrix->clickAt (matrix->getLayout().getCell (point).getCentre());
          } },
        { "a position's preset", [] (GPIComponent& gpi)
          {
              auto& presets = dynamic_cast<juce::ComboBox&> (*gpi.findChildWithID ("preset2"));
              presets.setSelectedItemIndex ((presets.getSelectedItemIndex() + 1) % presets.getNumItems(), juce::sendNotificationSync);
          } },
    };

    for (const auto& c : cases)
    {
        for (const auto& [what, edit] : edits)
        {
            SCOPED_TRACE (juce::String (c.what) + ", then " + what);
            auto application = c.open();
            ASSERT_NE (application, nullptr);
            Panels panels (deviceNamed (*application, c.device));

            for (auto* panel : panels.panels)
                EXPECT_FALSE (panel->hasChanged()) << "opened untouched: panel " << panels.panels.indexOf (panel);

            edit (panels.control().getGPI (c.gpi));
            EXPECT_TRUE (panels.control().hasChanged());
        }
    }
}

TEST (OldApplicationPanels, AnOldControlSelectionWithoutEntriesOpensUnchanged)
{
    const amplora::test::ScopedTemporaryHome home;
    auto application = readOldApplication ([] (juce::XmlElement& old)
                                           { deviceNamed (old, "Foyer").element->getChildByName ("ControlSelection")->deleteAllChildElements(); });
    ASSERT_NE (application, nullptr);
    Panels panels (deviceNamed (*application, "Foyer"));

    EXPECT_FALSE (panels.control().hasChanged());
    EXPECT_EQ (panels.control().getGPI (0).m_Function, GPIPresetEditing::NoFunction);
    EXPECT_EQ (panels.control().getGPI (1).m_Function, GPIPresetEditing::NoFunction);
}
