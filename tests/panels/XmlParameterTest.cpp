/*
 * Checks how XmlParameter reads from and writes to PARAMETER elements. SetFromParameter keeps its
 * own id, takes a StepValue only when it reads as a whole number that fits an int, and takes
 * DisplayValue whenever the attribute is present, even if it is empty; a null parameter leaves
 * everything as it was. CopyFromEffect always adopts the requested id, but copies values only from
 * a parameter found with that Id or id. CopyToEffect writes its step and display text into the
 * matching parameter, and changes nothing when there is no match or no block.
 */
#include <gtest/gtest.h>

#include "panels/XmlParameter.h"
#include "support/XmlText.h"

using amplora::test::parseXml;

TEST (XmlParameter, TakesWhatTheParameterHoldsAndKeepsWhatItLacks)
{
    struct Case
    {
        const char* parameter;
        int step;
        const char* display;
    };

    // Each row gives a parameter and the step and text expected afterwards, starting from step 37
    // and text "0 dB".
    const Case cases[] = {
        { R"(<PARAMETER Id="1" StepValue="250" DisplayValue="1 dB"/>)", 250, "1 dB" },
        { R"(<PARAMETER Id="1" DisplayValue="1 dB"/>)", 37, "1 dB" },
        { R"(<PARAMETER Id="1" StepValue="250"/>)", 250, "0 dB" },
        { R"(<PARAMETER Id="1" StepValue="12abc" DisplayValue=""/>)", 37, "" },
        { R"(<PARAMETER Id="1" StepValue="99999999999"/>)", 37, "0 dB" },
        { R"(<PARAMETER Id="1" StepValue="-3"/>)", -3, "0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        // A fresh parameter per case, so one case's values never carry into the next.
        XmlParameter parameter { 31, 37, "0 dB" };
        parameter.SetFromParameter (parseXml (c.parameter).get());

        // The parameter's own Id="1" is never taken: the id stays 31 in every case.
        EXPECT_EQ (parameter.id, 31);
        EXPECT_EQ (parameter.stepValue, c.step);
        EXPECT_EQ (parameter.displayValue, c.display);
    }

    XmlParameter untouched { 31, 37, "0 dB" };
    untouched.SetFromParameter (nullptr);
    EXPECT_EQ (untouched.stepValue, 37);
}

TEST (XmlParameter, CopiesFromAndToTheParameterOfItsIdInABlock)
{
    const auto effect = parseXml (R"(<EFFECT Name="VD31 Preset" Id="26">
                                       <PARAMETER Name="VD3 GainL" Id="31" DisplayValue="1 dB" StepValue="39"/>
                                       <PARAMETER Name="VD3 GainM" id="32" DisplayValue="0 dB" StepValue="37"/>
                                     </EFFECT>)");

    XmlParameter gain { 1, 240, "0 dB" };
    gain.CopyFromEffect (effect.get(), 31);
    EXPECT_EQ (gain.id, 31);
    EXPECT_EQ (gain.stepValue, 39);
    EXPECT_EQ (gain.displayValue, "1 dB");

    // Id 33 is not in the block, so only the id changes and the step of 39 read before remains.
    gain.CopyFromEffect (effect.get(), 33);
    EXPECT_EQ (gain.id, 33) << "a missing parameter keeps the values";
    EXPECT_EQ (gain.stepValue, 39);

    // With a null block even the id stays 33 instead of becoming 40.
    gain.CopyFromEffect (nullptr, 40);
    EXPECT_EQ (gain.id, 33);

    const XmlParameter mid { 32, 40, "3 dB" };
    mid.CopyToEffect (effect.get());
    // The second parameter carries a lower-case id attribute, and it is still matched as id 32.
    EXPECT_EQ (effect->getChildElement (1)->getIntAttribute ("StepValue"), 40) << "found by its lower-case id";
    EXPECT_EQ (effect->getChildElement (1)->getStringAttribute ("DisplayValue"), "3 dB");

    // The serialised text before the two writes, to prove neither of them changes anything.
    const auto before = effect->toString();
    XmlParameter { 33, 1, "x" }.CopyToEffect (effect.get());
    XmlParameter { 31, 1, "x" }.CopyToEffect (nullptr);
    EXPECT_EQ (effect->toString(), before);
}
