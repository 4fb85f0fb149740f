/*
 * Sets up a Lua page on top of the base container and decides which properties the inspector
 * offers for it. Listing and setting go through the base class first, and both paths then add the
 * background pair. Collecting parameter names only reads the page's children.
 */
#include "project/KControlPanelLuaContainer.h"

#include "dsp/KDSPGenericParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectXmlNames.h"
#include "model/KObjectPropertyList.h"

KControlPanelLuaContainer::KControlPanelLuaContainer()
    : KControlPanelContainer (KProjectXml::LUA_PANEL, "KControlPanelLuaContainer", 6, 7)
{
    ksetTouchPanelSizes (656, 369);
}

KControlPanelLuaContainer::~KControlPanelLuaContainer() = default;

bool KControlPanelLuaContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlPanelContainer::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    kofferBackgroundProperties (list, editFlag, editableFlag);

    // These four are part of what the base class lists, so they can be taken out only after its
    // call above has filled the list.
    for (int property : { kPropertyPassword, kPropertyAutoLogout, kPropertyTimeoutLogout, kPropertyTimeoutHome })
        list.KresetProperty (property);

    return true;
}

bool KControlPanelLuaContainer::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    return KControlPanelContainer::KsetPropertyData (propertyNumber, value) || ktakeBackgroundProperty (propertyNumber, value);
}

void KControlPanelLuaContainer::KcollectLuaParameterNames (juce::StringArray& names) const
{
    // The array is not emptied first, so names already in it count as repeats, and the sorted
    // order holds only if it arrives sorted.
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        const auto* control = dynamic_cast<const KControlBaseComponent*> (KgetChild (i));
        if (control == nullptr || ! control->KisLuaDriverParameter())
            continue;

        const auto* generic = dynamic_cast<const KDSPGenericParameterID*> (control->KgetFirstDSPParameterID());
        juce::String name;
        if (generic == nullptr || ! generic->KgetFieldString (0, name) || name.isEmpty() || names.contains (name))
            continue;

        // Sorted insertion by exact comparison: the driver lists the names as its script
        // spells them.
        int position = 0;
        // With Gain and Pan listed, Mute stops at position 1 and goes between them; capitals sort
        // before small letters, so Zoom would precede gain.
        while (position < names.size() && names[position].compare (name) < 0)
            ++position;

        names.insert (position, name);
    }
}
