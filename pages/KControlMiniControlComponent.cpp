#include "pages/KControlMiniControlComponent.h"

#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "pages/KPageXmlNames.h"

namespace
{
    // A mini control stands for a panel key by its controller ID; the control-ID byte of the
    // record is a CAN control's.
    constexpr juce::uint8 miniControlNoControlID = 0;
}

KControlMiniControlComponent::KControlMiniControlComponent() = default;
KControlMiniControlComponent::~KControlMiniControlComponent() = default;

void KControlMiniControlComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlMiniControlComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlMiniControlComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->controllerID = controllerID;
    target->miniLabel = miniLabel;
}

bool KControlMiniControlComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    // The panel numbers its keys in one byte; older files are read by that byte, as the panel
    // would.
    controllerID = (juce::uint8) (kreadLeadingInteger (element, KPageXml::CONTROLLER_ID, 0) & 0xff);
    miniLabel = element.getStringAttribute (KPageXml::MINI_LABEL);
    return true;
}

bool KControlMiniControlComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KControlBaseComponent::KsaveXMLAttribute (stream, b, c)
        && (controllerID == 0 || kwriteAttribute (stream, KPageXml::CONTROLLER_ID, juce::String ((int) controllerID)))
        && (miniLabel.isEmpty() || kwriteAttribute (stream, KPageXml::MINI_LABEL, KUtility::KescapeXMLText (miniLabel)));
}

bool KControlMiniControlComponent::KwritePanelRecords (const juce::Array<juce::uint64>&, KCalvoriaMiniPanelConfig& image)
{
    // A full image ends the records without failing; only a record cut short by the image's
    // end is a failure.
    auto imageFull = [&image] { return image.KgetWritePosition() >= KCalvoriaMiniPanelConfig::kImageSize; };

    if (KgetNumParameterIDs() == 0)
        return imageFull() || (image.KclearRecord() && image.KnextRecord());

    for (int i = 0; i < KgetNumParameterIDs() && ! imageFull(); ++i)
    {
        auto* identifier = KgetDSPParameterID (i);
        if (identifier == nullptr)
            continue;

        // Each setter refuses a record that does not fit whole, so nothing is written past the
        // image.
        const bool written = image.KsetRecordDeviceID (identifier->KgetDevicePhysicalID())
                          && image.KsetRecordModule (identifier->KgetModuleID(), identifier->KgetModuleType(),
                                                     identifier->KgetModuleDefinitionName())
                          && image.KsetRecordAddress (identifier->KgetChannel(), identifier->KgetAux(),
                                                      identifier->KgetParameterNumber())
                          && image.KsetRecordValues (KgetEffectiveMaximum(), KgetEffectiveMinimum(), KgetEffectiveStep(),
                                                     (juce::uint32) KgetActionValue())
                          && image.KsetRecordOption1 (controllerID)
                          && image.KsetRecordOption2 (miniControlNoControlID)
                          && image.KnextRecord();
        if (! written)
            return false;
    }

    return true;
}

bool KControlMiniControlComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    return kskipWebEntry ("KControlMiniControlComponent");
}
