/*
 * Adds a channel count to the compilable base component and stays out of IO buffer allocation.
 * Initialising, cloning, loading and saving attributes run the base step first and then deal with
 * the count. Editing attributes are created on demand and kept by the base.
 */
#include "compiler/modules/KAWDSPModuleComponent.h"

#include "foundation/KCheckedAttributes.h"

#include "compiler/modules/KDSPModuleXmlNames.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KObjectFactory.h"
#include "proxies/KGallentaControlList.h"

namespace
{
    constexpr int awEditingAttributesObjectID = 231002;
}

KAWDSPModuleComponent::KAWDSPModuleComponent() = default;
KAWDSPModuleComponent::~KAWDSPModuleComponent() = default;

void KAWDSPModuleComponent::KobjectInitialize()
{
    KCompilableComponent::KobjectInitialize();
    numChannels = 1;
}

void KAWDSPModuleComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KCompilableComponent::KobjectClone (clone, deep);

    if (auto* target = dynamic_cast<KAWDSPModuleComponent*> (clone))
        target->numChannels = numChannels;
    else
        KUtility::KwriteLog (K_LOG_ERROR, "KAWDSPModuleComponent::KobjectClone: Invalid object type!");
}

bool KAWDSPModuleComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KCompilableComponent::KloadXMLAttribute (element))
        return false;

    // As many channels as the console follows in one control of the unit; a module's panel
    // is built per channel.
    numChannels = KUtility::KreadIntAttribute (element, KDSPModuleXml::NUM_CH, 1, 0, KGallentaControlList::kMaximumControlSize);
    return true;
}

bool KAWDSPModuleComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The && chain fixes the output order and stops at the first failure, so no closing tag
    // follows a body that failed; what was written before stays in the stream.
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KDSPModuleXml::COMPONENT)
        && KCompilableComponent::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KDSPModuleXml::COMPONENT + ">");
}

bool KAWDSPModuleComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KCompilableComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // A count of 1 is left out and still reports success, because loading takes 1 for a missing
    // attribute. Both defaults have to change together, or saved modules would come back with
    // another count.
    return numChannels == 1 || kwriteAttribute (stream, KDSPModuleXml::NUM_CH, juce::String (numChannels));
}

// Leaves both reference arguments as the caller set them, so this module never raises the largest
// buffer numbers.
juce::uint16 KAWDSPModuleComponent::KgetNextIOBuffer (int, juce::uint16&, juce::uint16&)
{
    return 0;
}

void KAWDSPModuleComponent::KreleaseIOBuffer (int, juce::uint16) {}

juce::uint16 KAWDSPModuleComponent::KgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&)
{
    return 0;
}

juce::uint16 KAWDSPModuleComponent::KgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&)
{
    return 0;
}

int KAWDSPModuleComponent::KgetParameterProcessorType (int)
{
    return 0;
}

KComponentEditingAttributes* KAWDSPModuleComponent::KgetEditingAttributes()
{
    // A failed creation stores nothing, so the method returns null and the next call tries the
    // factory again.
    if (KgetEditingAttributesObject() == nullptr)
        if (auto made = KObjectFactory::KcreateObjectAs<KComponentEditingAttributes> (awEditingAttributesObjectID, this, nullptr))
            KsetEditingAttributes (std::move (made));

    return KgetEditingAttributesObject();
}
