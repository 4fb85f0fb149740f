#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if CONSOLE_GUI_TESTS
 #include "app/KNativeDisplay.h"
#endif

// Every test executable runs with a message manager, as the console's model objects assume
// one; the window suites additionally need a display (the test command runs under xvfb-run).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

   #if CONSOLE_GUI_TESTS
    KNativeDisplay::KprepareForWindows();
   #endif

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
