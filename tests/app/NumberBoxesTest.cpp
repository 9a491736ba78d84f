/*
 * Types text into each editable number box of a device's setup panels and an output EQ dialog,
 * then checks the value the box settles on and whether anything was written. NumberBoxes builds
 * the panels from a copy of the device template and the dialog beside them, and finds the sliders
 * by their suffix or through the control panel's GPI matrix. Before each case the test sets the
 * start value, lets async notifications run and calls takeWritten once to reset its baseline. Only
 * then does it type, so takeWritten afterwards reports just what the typed text caused.
 */
#include <gtest/gtest.h>

#include "app/SetupPanels.h"
#include "model/XmlHelper.h"
#include "panels/ControlComponent.h"
#include "panels/EQDialog.h"
#include "panels/MatrixComponent.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"

using amplora::test::ModalScript;

namespace
{
// The same index goes to the store's template lookup and to DeviceInfo, so the panels and their
// device info describe the same device.
constexpr int korvaM = 1;
// Positions in the panels array as makeSetupPanels fills it; outputSlider and calloutMatrixGain
// index it with these.
constexpr int matrixPanel = 1, outputPanel = 2, controlPanel = 3;

void deliverAsyncNotifications()
{
    // Runs the message loop for 30 ms so that notifications posted asynchronously reach the panels
    // before anything is checked; otherwise a change could count against a later case.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

/** Every editable number box of the program: the matrix gain, the output delay and limit
    of the real panels of a KORVA M, the matrix gain of its GPI 1's first source-selector
    position, and the sliders of an output EQ dialog. */
struct NumberBoxes
{
    // Copying the template's XmlElement makes a deep copy, so edits made through the panels never
    // reach the store's template.
    NumberBoxes()
        : device (*store->GetDeviceTemplate (korvaM))
    {
        // GPI 1 a source selector over four positions, on every output.
        auto* gpi1 = device.getChildByName ("ControlSelection")->getChildByName ("GPI1");
        // Set before makeSetupPanels so that the control panel is built with GPI 1 already set up
        // this way.
        XmlHelper::FindChildWithId (gpi1, "ComboBox", 0)->setAttribute ("SelId", 3);
        XmlHelper::FindChildWithId (gpi1, "ComboBox", 1)->setAttribute ("SelId", 15);
        XmlHelper::FindChildWithId (gpi1, "ComboBox", 2)->setAttribute ("SelId", 4);

        makeSetupPanels (panels, device, store.get(), DeviceInfo::getDeviceInfo (korvaM));
        dialog.setSize (330, 450);
        deliverAsyncNotifications();
    }

    juce::Slider& outputSlider (const juce::String& suffix)
    {
        // Takes the first slider in the output panel with that suffix and an editable text box, so
        // " ms" finds the delay and " Vpk" the limit.
        return *ModalScript::find<juce::Slider> (*panels[outputPanel], [&suffix] (juce::Slider& s)
                                                 { return s.getTextValueSuffix() == suffix && s.isTextBoxEditable(); });
    }

    juce::Slider& calloutMatrixGain()
    {
        auto& control = dynamic_cast<ControlComponent&> (*panels[controlPanel]);
        auto& matrix = dynamic_cast<MatrixComponent&> (*control.getGPI (0).getPositionMatrix (1));

        // The selected point switched on, so that its gain can be typed.
        if (! matrix.getPoint (matrix.getSelectedPoint()).isOn())
        {
            // Gives the matrix a size first so its layout has cells to click; the click on the
            // cell's centre switches the point on.
            matrix.setSize (300, 400);
            matrix.clickAt (matrix.getLayout().getCell (matrix.getSelectedPoint()).getCentre());
        }

        return matrix.getGainSlider();
    }

    /** Whether anything reached the device or the dialog's edits since the previous call. */
    bool takeWritten()
    {
        auto written = false;

        // Each touched() is called before the ||, so short-circuiting never skips a panel once an
        // earlier one has reported true.
        for (auto* panel : panels)
            written = panel->touched() || written;

        written = dialog.touched() || written;
        const auto now = device.toString();
        // std::exchange stores the new text and returns the old one. The first call compares
        // against an empty string and so reports a change, which is why the test calls this once
        // before typing.
        written = std::exchange (deviceText, now) != now || written;
        return written;
    }

    const amplora::test::ScopedTemporaryHome home; // the EQ dialogs list no user presets
    juce::SharedResourcePointer<BinaryXmlWrapper> store;
    juce::XmlElement device;
    juce::String deviceText;
    juce::OwnedArray<SetupComponent> panels;
    // Declared after store, so store is constructed first and can be handed to the dialog.
    EQDialog dialog { &store.get(), EQDialog::outputMode };
};

/** Types text into the slider's own text box and commits it, as a user does. */
void type (juce::Slider& slider, const juce::String& text)
{
    auto* box = ModalScript::find<juce::Label> (slider);
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (slider.isEnabled() && box->isEditable()) << "no user could type there";

    // The editor opens, takes the text without sending a change message, and hideEditor(false)
    // keeps its contents. The label then commits the text the same way a user pressing return
    // would.
    box->showEditor();
    ASSERT_NE (box->getCurrentTextEditor(), nullptr);
    box->getCurrentTextEditor()->setText (text, false);
    box->hideEditor (false);
}
} // namespace

TEST (NumberBoxes, EachBoxTakesACommaAndItsUnitWithPrefixesInAnyCaseAndTextWithoutEitherChangesNothing)
{
    NumberBoxes boxes;
    auto& matrixGain = dynamic_cast<MatrixComponent&> (*boxes.panels[matrixPanel]).getGainSlider();

    struct Box
    {
        const char* name;
        juce::Slider& slider;
        double start;
    };

    const Box matrix { "matrix gain", matrixGain, -12.0 };
    const Box delay { "delay", boxes.outputSlider (" ms"), 10.0 };
    const Box limit { "limit", boxes.outputSlider (" Vpk"), 30.0 };
    const Box eqGain { "EQ gain", boxes.dialog.getGainSlider (1), 300 }; // +6 dB
    const Box eqFrequency { "EQ frequency", boxes.dialog.getFreqSlider (1), 30 };
    const Box eqWidth { "EQ width", boxes.dialog.getWidthSlider (1), 29 };
    const Box eqLimit { "EQ limit", *boxes.dialog.getVoltageSlider(), 20.0 };
    const Box eqImpedance { "EQ impedance", *boxes.dialog.getImpedanceSlider(), 8.0 };
    const Box callout { "GPI call-out matrix gain", boxes.calloutMatrixGain(), -12.0 };

    struct Case
    {
        const Box& box;
        const char* typed;
        double value; // the start value: nothing may be written
    };

    // Out-of-range numbers are clamped: "-99" on the matrix gain gives -30 and "500" on the delay
    // gives 120. Prefixes scale to the box's unit, so "0.05 s" and "50000 us" both give 50 ms. On
    // the EQ gain, "-3 dB" gives 210 and "-3,5 dB" gives 205, which is 90 and 95 below the +6 dB
    // start of 300.
    const Case cases[] = {
        { matrix, "-6 dB", -6.0 },
        { matrix, "abc", -12.0 },
        { matrix, "", -12.0 },
        { matrix, "inf", -12.0 },
        { matrix, "nan", -12.0 },
        { matrix, "-99", -30.0 },
        { matrix, "99", 0.0 },
        { matrix, "-1e9", -30.0 },
        { matrix, "-6,5", -6.5 },
        { matrix, "-6,5 dB", -6.5 },
        { matrix, "-6 DB", -6.0 },
        { matrix, "-6db", -6.0 },
        { matrix, "-6 dBu", -12.0 }, // a unit the box cannot take: nothing
        { matrix, "-6 V", -12.0 },
        { matrix, "-6 k", -12.0 },
        { callout, "-6,5 dB", -6.5 },
        { callout, "-6 DB", -6.0 },
        { callout, "-99 dB", -30.0 },
        { callout, "-6 dBu", -12.0 },
        { callout, "abc", -12.0 },
        { delay, "12.5 ms", 12.5 },
        { delay, "abc", 10.0 },
        { delay, "500", 120.0 },
        { delay, "-5", 0.0 },
        { delay, "1,5", 1.5 },
        { delay, "0.05 s", 50.0 },
        { delay, "0,05 S", 50.0 },
        { delay, "0.5 s", 120.0 },
        { delay, "50 MS", 50.0 },
        { delay, "50ms", 50.0 },
        { delay, "50000 us", 50.0 },
        { delay, "1.5 Hz", 10.0 },
        { delay, "1.5 m", 10.0 },
        { limit, "abc", 30.0 },
        { limit, "inf", 30.0 },
        { limit, "99 Vpk", 50.0 },
        { limit, "-1", 0.0 },
        { limit, "12,5", 12.5 },
        { limit, "12,5 V", 12.5 },
        { limit, "12.5 vpk", 12.5 },
        { limit, "12500 mV", 12.5 },
        { limit, "12.5 Vrms", 30.0 },
        { limit, "12.5 ms", 30.0 },
        { eqGain, "-3 dB", 210 },
        { eqGain, "abc", 300 },
        { eqGain, "99999", 480 },
        { eqGain, "-1e9", 0 },
        { eqGain, "-3,5 dB", 205 },
        { eqGain, "-3 DB", 210 },
        { eqGain, "-3 V", 300 },
        { eqFrequency, "2kHz", 40 },
        { eqFrequency, "abc", 30 },
        { eqFrequency, "-inf", 30 },
        { eqFrequency, "1e9", 60 },
        { eqFrequency, "0", 0 },
        { eqFrequency, "1.6k", 38 },
        { eqFrequency, "1.6 k", 38 },
        { eqFrequency, "1.6 kHz", 38 },
        { eqFrequency, "1,6 kHz", 38 },
        { eqFrequency, "1600 Hz", 38 },
        { eqFrequency, "2khz", 40 },
        { eqFrequency, "2 KHZ", 40 },
        { eqFrequency, "1.6 kOhm", 30 },
        { eqFrequency, "2 MHz", 30 },
        { eqWidth, "1e9", 59 },
        { eqWidth, "50", 59 },
        { eqWidth, "-1", 0 },
        { eqWidth, "abc", 29 },
        { eqWidth, "2,3", 22 },
        { eqWidth, "2.3 oct", 29 },
        { eqWidth, "2.3k", 29 },
        { eqLimit, "12.5", 12.5 },
        { eqLimit, "abc", 20.0 },
        { eqLimit, "-inf", 20.0 },
        { eqLimit, "99", 50.0 },
        { eqLimit, "12,5 V", 12.5 },
        { eqLimit, "12500 mV", 12.5 },
        { eqLimit, "12.5 W", 20.0 },
        { eqImpedance, "6 Ohm", 6.0 },
        { eqImpedance, "abc", 8.0 },
        { eqImpedance, "1", 2.0 },
        { eqImpedance, "99", 16.0 },
        { eqImpedance, "6,5 Ohm", 6.5 },
        { eqImpedance, "6 R", 6.0 },
        { eqImpedance, "6 ohms", 6.0 },
        { eqImpedance, "0.006 kOhm", 6.0 },
        { eqImpedance, "6 V", 8.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.box.name) + " \"" + c.typed + "\"");
        auto& slider = c.box.slider;
        // The start is set with a synchronous notification, and the loop then runs for the async
        // ones. After that, takeWritten resets its baseline, so only the typing can make it report
        // true.
        slider.setValue (c.box.start, juce::sendNotificationSync);
        deliverAsyncNotifications();
        boxes.takeWritten();
        const auto shownBefore = slider.getTextFromValue (slider.getValue());

        type (slider, c.typed);

        EXPECT_NEAR (slider.getValue(), c.value, 1e-6);
        // Even when the text is rejected, the label must show the formatted current value again,
        // not the text that was typed.
        EXPECT_EQ (ModalScript::find<juce::Label> (slider)->getText(), slider.getTextFromValue (slider.getValue()));
        deliverAsyncNotifications();

        // A rejected or unchanged entry leaves the value exactly as it was set, so comparing
        // doubles directly picks out the cases where nothing may be written.
        if (c.value == c.box.start)
        {
            EXPECT_FALSE (boxes.takeWritten()) << "nothing is written or synchronised";
            EXPECT_EQ (ModalScript::find<juce::Label> (slider)->getText(), shownBefore);
        }
        else
        {
            EXPECT_TRUE (boxes.takeWritten());
        }
    }
}
