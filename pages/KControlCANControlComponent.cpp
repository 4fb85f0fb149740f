/*
 * Carries one byte, the number of a panel element, through cloning, loading and saving on top of
 * the base control's own data, and narrows two inherited behaviours: the unit switch leaves the
 * inspector list and web generation is declined. The load, save and property overrides run the
 * base step first and stop when it fails.
 */
#include "pages/KControlCANControlComponent.h"

#include "foundation/KLogger.h"
#include "model/KObjectPropertyList.h"
#include "pages/KPageXmlNames.h"

namespace
{
    constexpr int canPropertyShowUnit = 95;
}

void KControlCANControlComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlCANControlComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlCANControlComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->controlID = controlID;
}

// A stored 300 loads as 44, since 300 & 0xff keeps the low byte.
bool KControlCANControlComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    // The panel numbers its elements in one byte, and reads a larger number by that byte.
    controlID = (juce::uint8) (kreadLeadingInteger (element, KPageXml::CONTROL_ID, 0) & 0xff);
    return true;
}

bool KControlCANControlComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // Leaving out 0 loses nothing, because loading gives 0 for an absent attribute.
    return KControlBaseComponent::KsaveXMLAttribute (stream, b, c)
        && (controlID == 0 || kwriteAttribute (stream, KPageXml::CONTROL_ID, juce::String ((int) controlID)));
}

bool KControlCANControlComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlBaseComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // Must follow the base call, which fills the list.
    list.KresetProperty (canPropertyShowUnit);
    return true;
}

bool KControlCANControlComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    return kskipWebEntry ("KControlCANControlComponent");
}
