#include <gtest/gtest.h>

#include "widgets/ColourScheme.h"

namespace
{
/** Every window and panel test sees the default look the program installs at start. */
class ProgramLookEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ColourScheme::applyColourScheme (juce::LookAndFeel::getDefaultLookAndFeel()); }
};

[[maybe_unused]] const auto* const programLook = ::testing::AddGlobalTestEnvironment (new ProgramLookEnvironment);
} // namespace
