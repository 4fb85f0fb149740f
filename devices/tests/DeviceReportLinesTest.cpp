/*
 * Runs five report-line builders on a message that already holds text and compares the whole
 * result, so wording, order and line feeds are all pinned. A table pairs a call with its expected
 * message, and one loop drives the rows.
 */
#include "devices/KDeviceReportLines.h"

#include <gtest/gtest.h>

#include <functional>

// Each report line keeps what the message already holds and adds its own text, ending in a
// line feed; the two forms of the unsupported-modules report differ in where the list stands.
TEST (DeviceReportLines, EachLineAddsItsTextsAfterWhatTheReportHolds)
{
    // The builders take different arguments, so a row wraps its call in a lambda that needs only
    // the message.
    struct Case
    {
        const char* name;
        std::function<void (juce::String&)> append;
        const char* expected;
    };

    // In the last two rows the heading and closing text are identical; only "earlier\n" moves,
    // from before the heading to between the two.
    const Case cases[] = {
        { "failure", [] (juce::String& m) { KDeviceReportLines::KappendFailure (m, KDeviceReportLines::kNoDesignRow, "Rack"); },
          "earlier\nCannot locate design for Device:Rack\n" },
        { "not mapped", [] (juce::String& m) { KDeviceReportLines::KappendNotMapped (m, "Rack"); },
          "earlier\nDevice \"Rack\" is NOT mapped to a physical device Yet. please map device to a physical device.\n" },
        { "internal error", [] (juce::String& m) { KDeviceReportLines::KappendInternalError (m, "DSP0001"); },
          "earlier\nInternal Error. Code=DSP0001\n" },
        { "unsupported modules after the list", [] (juce::String& m) { KDeviceReportLines::KappendUnsupportedModules (m, "Rack"); },
          "earlier\nDetected some DSP modules are not supported in device: \"Rack\"\n\n\nPlease remove these modules before loading design to device." },
        { "unsupported modules around the list", [] (juce::String& m) { KDeviceReportLines::KwrapUnsupportedModules (m, "Rack"); },
          "Detected some DSP modules are not supported in device: \"Rack\"\n\nearlier\n\nPlease remove these modules before loading design to device." },
    };

    // A row gets a fresh seeded message, so a builder that overwrote the seed would fail.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String message = "earlier\n";
        c.append (message);
        EXPECT_EQ (juce::String (c.expected), message);
    }
}
