/*
 * Fills in the recipes for the channel pages' items, so that a page builder passes just an
 * address, bounds and a few choices. Dials and toggles go through kaddFactoryControl, which looks
 * up the DSP entry and makes the control; labels go through KaddLabel, and tabs become buttons in
 * the panel's channel list.
 */
#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"

// The labels, dials, toggles and channel tabs of the channel pages, drawn alike on the input
// and the output side.
namespace
{
    const char* const pageControlDarkGrey = "DarkGrey";
    const char* const pageControlWhite = "White";
    const char* const pageControlRed = "Red";
    const char* const pageControlGrey = "Grey";
    const char* const pageControlBypassText = "Bypass";
}

std::vector<std::pair<int, juce::var>> KProcessorControlPanelT4::kgetPageItemColours()
{
    return { { kComponentColourProperty, pageControlDarkGrey }, { kBorderColourProperty, pageControlWhite },
             { kTextColourProperty, pageControlWhite } };
}

void KProcessorControlPanelT4::kaddPageLabel (const juce::String& text, juce::Rectangle<int> bounds)
{
    KaddLabel (text, bounds, pageControlDarkGrey, pageControlWhite, pageControlWhite);
}

// The recipe leaves makeWithoutEntry false, so an address with no entry in the control data gives
// no dial, and the caller is not told.
void KProcessorControlPanelT4::kaddPageDial (int objectID, const KParameterAddress& address, juce::Rectangle<int> bounds,
                                             juce::int32 style)
{
    KControlRecipe recipe;
    recipe.objectID = objectID;
    recipe.address = address;
    recipe.bounds = bounds;
    recipe.style = style;
    recipe.properties = kgetPageItemColours();
    kaddFactoryControl<KControlDialComponent> (recipe);
}

void KProcessorControlPanelT4::kaddPageToggle (const KParameterAddress& address, juce::Rectangle<int> bounds, bool readsBypass)
{
    KControlRecipe recipe;
    recipe.objectID = kToggleButtonObjectID;
    recipe.address = address;
    recipe.bounds = bounds;
    recipe.style = kToggleStyle;
    // The toggle keeps its class's text colour.
    recipe.properties = { { kButtonOffColourProperty, pageControlGrey }, { kComponentColourProperty, pageControlRed },
                          { kBorderColourProperty, pageControlWhite } };
    // Both texts are set so that the wording stays the same whether the toggle is on or off.
    if (readsBypass)
    {
        recipe.properties.push_back ({ kButtonOnTextProperty, pageControlBypassText });
        recipe.properties.push_back ({ kButtonTextProperty, pageControlBypassText });
    }
    kaddFactoryControl<KControlButtonComponent> (recipe);
}

void KProcessorControlPanelT4::kaddChannelTabs (const juce::StringArray& names)
{
    // Every channel's page marks its own tab.
    for (int n = 0; n < names.size(); ++n)
    {
        // Tabs sit edge to edge: n = 2 starts at x = 180 and ends at 240, where n = 3 begins.
        KButtonRecipe tab { names[n], { 60 + 60 * n, 10, 60, 30 } };
        // An index at or past the number of names leaves every tab unmarked.
        tab.button = n == (int) KgetChannelIndex() ? juce::Colours::slategrey : juce::Colours::cornflowerblue;
        tab.textOff = tab.textOn = juce::Colours::white;
        // A click reports the button's position in this list, so tabs must be added in channel
        // order to a list that is still empty.
        kaddListButton (kChannelButtons, tab);
    }
}
