#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test executable runs with a message manager, as the console's model objects assume
// one; GUI tests additionally need a display (they run under xvfb-run).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
