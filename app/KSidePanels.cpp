#include "app/KSidePanels.h"

#include "ui/editors/KComponentSelectionDisplay.h"

#include <memory>

namespace
{
    constexpr juce::uint32 kSidePanelBackground = 0xffbfc6cd;

    std::unique_ptr<KComponentSelectionPanel>& selectionPanel()
    {
        static std::unique_ptr<KComponentSelectionPanel> instance;
        return instance;
    }

    std::unique_ptr<KObjectPropertyPanel>& propertyPanel()
    {
        static std::unique_ptr<KObjectPropertyPanel> instance;
        return instance;
    }
}

void KSidePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kSidePanelBackground));
}

KComponentSelectionPanel::KComponentSelectionPanel()
    : palette (std::make_unique<KComponentSelectionDisplay>())
{
    setName ("ComponentSelectionPanel");
    addAndMakeVisible (*palette);
}

KComponentSelectionPanel::~KComponentSelectionPanel() = default;

void KComponentSelectionPanel::resized()
{
    palette->setBounds (getLocalBounds());
}

KComponentSelectionPanel* KComponentSelectionPanel::KgetInstance()
{
    if (selectionPanel() == nullptr)
        selectionPanel().reset (new KComponentSelectionPanel());
    return selectionPanel().get();
}

KComponentSelectionPanel* KComponentSelectionPanel::KfindInstance()
{
    return selectionPanel().get();
}

void KComponentSelectionPanel::KdeleteInstance()
{
    selectionPanel().reset();
}

void KComponentSelectionPanel::KsaveTreeStates()
{
    palette->KsaveTreeStates();
}

KObjectPropertyPanel::KObjectPropertyPanel()
{
    setName ("ObjectPropertyPanel");
}

KObjectPropertyPanel* KObjectPropertyPanel::KgetInstance()
{
    if (propertyPanel() == nullptr)
        propertyPanel().reset (new KObjectPropertyPanel());
    return propertyPanel().get();
}

KObjectPropertyPanel* KObjectPropertyPanel::KfindInstance()
{
    return propertyPanel().get();
}

void KObjectPropertyPanel::KdeleteInstance()
{
    propertyPanel().reset();
}
