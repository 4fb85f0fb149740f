#include "tests/support/KUserInterfaceState.h"

#include "tests/support/KProcessState.h"
#include "ui/widgets/KLookAndFeel.h"

#include <typeinfo>

namespace KTest
{
    void KaddUserInterfaceState()
    {
        KaddProcessState (
            [] {
                auto& defaultLookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
                return juce::StringArray {
                    "ui.fontHeights=" + juce::StringArray { juce::String (gFontScale), juce::String (gFontHeight30), juce::String (gFontHeight18),
                                                            juce::String (gFontHeight15), juce::String (gFontHeight12), juce::String (gFontHeight11),
                                                            juce::String (gFontHeight10) }.joinIntoString ("|"),
                    "ui.topLevelWindows=" + juce::String (juce::TopLevelWindow::getNumTopLevelWindows()),
                    "ui.desktopComponents=" + juce::String (juce::Desktop::getInstance().getNumComponents()),
                    juce::String ("ui.defaultLookAndFeel=") + typeid (defaultLookAndFeel).name(),
                };
            },
            [] { KUtility::KresetFontScale(); });
    }
}
