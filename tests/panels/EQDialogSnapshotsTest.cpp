#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "panels/EQDialog.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"

namespace
{
/** Four bands of the given types, each at its own frequency. */
std::unique_ptr<juce::XmlElement> eqBlock (const juce::String& name, int id, std::initializer_list<int> types)
{
    auto block = std::make_unique<juce::XmlElement> ("EFFECT");
    block->setAttribute ("Name", name);
    block->setAttribute ("Id", id);
    int band = 0;

    for (auto type : types)
    {
        for (int step : { type, 240 + 30 * (band - 1), 14 + 10 * band, 22 })
            block->createNewChildElement ("PARAMETER")->setAttribute ("StepValue", step);

        ++band;
    }

    return block;
}
} // namespace

TEST (Snapshots, EQDialog)
{
    const amplora::test::ScopedTemporaryHome home;
    juce::SharedResourcePointer<BinaryXmlWrapper> store;

    {
        // A low cut and a high shelf.
        EQDialog dialog (&store.get(), EQDialog::inputMode);
        dialog.setSize (330, 400);
        dialog.setEQFromXml (eqBlock ("PEQ1 Preset", 12, { 0, 6, 8, 6 }).get(), 0);
        amplora::test::snapshot (dialog, "EQDialog-inputCutAndShelf");

        dialog.setToFlat();
        amplora::test::snapshot (dialog, "EQDialog-inputFlat");
    }

    {
        // A low shelf and a high cut, the limit at 41.5 V.
        EQDialog dialog (&store.get(), EQDialog::outputMode);
        dialog.setSize (330, 450);
        dialog.setEQFromXml (eqBlock ("EQ1 Preset", 22, { 3, 6, 6, 11 }).get(), 0);
        dialog.setLimVal (415);
        amplora::test::snapshot (dialog, "EQDialog-outputShelfAndCut");

        // As the KORVA 70 shows it: no limiter row.
        dialog.setLimiterShown (false);
        amplora::test::snapshot (dialog, "EQDialog-outputWithoutLimiter");
    }
}

TEST (Snapshots, EQTypeButton)
{
    // Every shape in popup order, then the limiter's "LIM".
    juce::Component strip;
    juce::OwnedArray<EQTypeButton> buttons;
    strip.setSize (7 * 80 + 8, 2 * 48 + 8);

    for (int type = 0; type <= EQTypeButton::limiterType; ++type)
    {
        auto* button = buttons.add (std::make_unique<EQTypeButton>());
        button->setType (type);
        button->setBounds (8 + 80 * (type % 7), 8 + 48 * (type / 7), 72, 40);
        strip.addAndMakeVisible (button);
    }

    struct White : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } background;

    background.setBounds (strip.getLocalBounds());
    strip.addAndMakeVisible (background);
    background.toBack();
    amplora::test::snapshot (strip, "EQTypeButton-everyType");
}
