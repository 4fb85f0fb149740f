#include "app/KNetworkViewPanel.h"

namespace
{
    constexpr juce::uint32 kNetworkViewBackground = 0xff2b2f33;
    constexpr juce::uint32 kNetworkViewText = 0xffb0b8c0;
}

KNetworkViewDisplay::KNetworkViewDisplay()
{
    setOpaque (true);
}

void KNetworkViewDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kNetworkViewBackground));
    g.setColour (juce::Colour (kNetworkViewText));
    g.setFont (18.0f);
    g.drawText ("Network View", getLocalBounds().removeFromTop (40), juce::Justification::centred);
}

KNetworkViewPanel::KNetworkViewPanel()
{
    setName ("NetworkViewPanel");
}

KNetworkViewPanel::~KNetworkViewPanel() = default;

void KNetworkViewPanel::KsetNetworkViewDisplay (std::unique_ptr<KNetworkViewDisplay> display)
{
    if (networkViewDisplay != nullptr)
        removeChildComponent (networkViewDisplay.get());

    networkViewDisplay = std::move (display);
    if (networkViewDisplay != nullptr)
    {
        addAndMakeVisible (*networkViewDisplay);
        resized();
    }
}

void KNetworkViewPanel::resized()
{
    if (networkViewDisplay != nullptr)
        networkViewDisplay->setBounds (getLocalBounds());
}
