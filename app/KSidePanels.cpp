#include "app/KSidePanels.h"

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
{
    setName ("ComponentSelectionPanel");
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
