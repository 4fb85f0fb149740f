/*
 * Holds a preset's number, name and no-mute flag and carries them through initialisation, cloning
 * and the PROJECT_PRESET element. Each step pairs the base component's work with the preset's own
 * three fields. Number 200 ties writing and reading together: the writer leaves the preset's
 * attributes out, and the reader falls back to 200 when ID is missing.
 */
#include "project/KProjectPreset.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "project/KProjectXmlNames.h"
#include "project/KProjectXmlForms.h"

KProjectPreset::KProjectPreset() = default;
KProjectPreset::~KProjectPreset() = default;

void KProjectPreset::KobjectInitialize()
{
    name.clear();
    presetNumber = kNoPreset;
    noMute = true;
    KComponent::KobjectInitialize();
}

void KProjectPreset::KobjectClone (KBaseObject* clone, bool flag)
{
    KComponent::KobjectClone (clone, flag);
    if (clone == nullptr)
        return;

    // The base part is already copied here; a clone of another class keeps that and gets none of
    // the three fields.
    auto* preset = dynamic_cast<KProjectPreset*> (clone);
    if (preset == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectPreset::KobjectClone: Invalid object type!");
        return;
    }

    preset->name = name;
    preset->presetNumber = presetNumber;
    preset->noMute = noMute;
}

bool KProjectPreset::KloadXML (const juce::XmlElement& element)
{
    return KloadXMLAttribute (element);
}

bool KProjectPreset::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KComponent::KloadXMLAttribute (element))
        return false;

    name = KUtility::KreadLineTextAttribute (element, KProjectXml::NAME);
    presetNumber = KProjectXml::KgetUInt16Attribute (element, KProjectXml::ID, kLastPowerOffPreset);
    noMute = kreadBoolAttribute (element, KProjectXml::NOMUTE);
    return true;
}

bool KProjectPreset::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The base method is named in full, because a plain KsaveXML call would come back to this
    // override without end.
    return KProjectXml::KwriteElement (stream, KProjectXml::PROJECT_PRESET,
                                       [&] { return KComponent::KsaveXML (stream, a, b, c); });
}

bool KProjectPreset::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // The fixed entry stands for itself: number, name and flag are implied.
    if (presetNumber == kLastPowerOffPreset)
        return true;

    // The name is free text and has to be escaped. The chain stops at the first failed write, so
    // later attributes are not attempted.
    return kwriteAttribute (stream, KProjectXml::ID, juce::String (presetNumber))
        && kwriteAttribute (stream, KProjectXml::NAME, KUtility::KescapeXMLText (name))
        && kwriteAttribute (stream, KProjectXml::NOMUTE, noMute ? KProjectXml::TRUE_TEXT : KProjectXml::FALSE_TEXT);
}
