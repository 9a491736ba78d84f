/*
 * Renders the diagram view and each kind of device card into named snapshot images for comparison.
 * FactoryDiagram copies the factory application titled "Retail/Commercial" out of the shared
 * template store, builds a DiagramView on that copy and adds a device of type 2, so each diagram
 * test starts from three cards. The view test arranges selection, synchronisation mode, a transfer
 * and a port label before each snapshot; the device test draws one standalone card per device
 * type.
 */
#include <gtest/gtest.h>

#include "support/Snapshots.h"

#include "app/DiagramView.h"

namespace
{
/** A factory application with a third device added, so the diagram shows three cards. */
struct FactoryDiagram
{
    explicit FactoryDiagram (bool showDescription)
    {
        // Every matching template is copied and the last one kept; if none matches, application
        // stays null.
        for (auto* candidate : *store->GetArrayOf (ApplicationTemplates))
            if (candidate->getChildByName ("Title")->getAllSubText() == "Retail/Commercial")
                application = std::make_unique<juce::XmlElement> (*candidate);

        // Set before the view is built because the view reads the shared static flag when it is
        // constructed; the destructor puts it back so later tests start hidden.
        DiagramView::m_showDesc = showDescription;
        view = std::make_unique<DiagramView> (application.get(), store, 255);
        view->addDevice (2);
    }

    ~FactoryDiagram() { DiagramView::m_showDesc = false; }

    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    std::unique_ptr<juce::XmlElement> application;
    std::unique_ptr<DiagramView> view;
};
} // namespace

TEST (Snapshots, DiagramView)
{
    {
        // Card 2 selected, card 1 the synchronisation target, the description shown.
        FactoryDiagram diagram (true);
        ASSERT_EQ (diagram.view->getNumCards(), 3);
        diagram.view->selectDevice (1, true);
        diagram.view->getCard (1)->getGetSettingsButton()->setEnabled (true); // as the window does, connected
        diagram.view->getCard (0)->setSyncMode (true);
        diagram.view->getCard (2)->getPortLabel (DevicePorts::Kind::output, 0)->setText ("Storage ceiling", juce::sendNotificationSync);
        amplora::test::snapshot (*diagram.view, "DiagramView-selectedWithDescription");
    }

    {
        // The selected card is the synchronisation target and a transfer runs.
        FactoryDiagram diagram (false);
        diagram.view->selectDevice (0, true);
        auto* card = diagram.view->getCard (0);
        card->getGetSettingsButton()->setEnabled (true);
        card->setSyncMode (true);
        card->showSyncing (true);
        amplora::test::snapshot (*diagram.view, "DiagramView-syncing");
    }
}

TEST (Snapshots, DiagramDevice)
{
    for (int typeId = 0; typeId < DeviceInfo::numTypes; ++typeId)
    {
        juce::SharedResourcePointer<BinaryXmlWrapper> store;
        juce::XmlElement device (*store->GetDeviceTemplate (typeId));
        // Card numbers start at 1, so type 0 gets card number 1; the snapshot name is the type's
        // name with its spaces removed.
        DiagramDevice card (typeId + 1, &device, true, DeviceInfo::getDeviceInfo (typeId));
        amplora::test::snapshot (card, "DiagramDevice-" + DeviceInfo::getDeviceInfo (typeId).getName().removeCharacters (" "));
    }
}
