/*
 * Turns the keys and the knob of a mini panel into records of its configuration image, and carries
 * their settings through page files, clones and the inspector. KwritePanelRecords walks a
 * control's identifiers and hands each to kwriteRecord, which fills one record at the image's
 * write position. That position lives in the image, so controls written one after another share it
 * and their call order decides where their records land. The button kind runs the mini control's
 * step before its own, as the mini control does with the base control's.
 */
#include "pages/KControlMiniControlComponent.h"

#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "pages/KPageXmlNames.h"

namespace
{
    // A mini control stands for a panel key by its controller ID; the control-ID byte of the
    // record is a CAN control's.
    constexpr juce::uint8 miniControlNoControlID = 0;

    // An edit comes back to KsetPropertyData under the number KgetPropertyData offered it with. 23
    // to 25 and 95 are only taken out of the list here, so they must match the numbers the base
    // uses.
    constexpr int miniPropertyMaximum = 23;
    constexpr int miniPropertyMinimum = 24;
    constexpr int miniPropertyStep = 25;
    constexpr int miniPropertyActionValueText = 26;
    constexpr int miniPropertyActionValueChoice = 27;
    constexpr int miniPropertyButtonKind = 28;
    constexpr int miniPropertyInvert = 32;
    constexpr int miniPropertyLabel = 33;
    constexpr int miniPropertyShowUnit = 95;

    constexpr int miniTextActionButton = 780;
    constexpr int miniTextToggleButton = 781;

    // The panel's own properties are editable whenever the inspector edits at all.
    bool miniReadOnly (bool editFlag, bool editableFlag) { return ! (editFlag && editableFlag); }
}

KControlMiniControlComponent::KControlMiniControlComponent() = default;
KControlMiniControlComponent::~KControlMiniControlComponent() = default;

void KControlMiniControlComponent::KobjectInitialize()
{
    // The button kind gives this field its meaning, but it lives here, so it is reset and cloned
    // here while its loading and saving are the button's.
    reverse = 0;
    KControlBaseComponent::KobjectInitialize();
}

void KControlMiniControlComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlMiniControlComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlMiniControlComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->reverse = reverse;
    target->controllerID = controllerID;
    target->miniLabel = miniLabel;
}

bool KControlMiniControlComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlBaseComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KsetProperty (miniPropertyLabel, miniReadOnly (editFlag, editableFlag), miniLabel);
    list.KresetProperty (miniPropertyShowUnit);
    return true;
}

bool KControlMiniControlComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KControlBaseComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber != miniPropertyLabel)
        return false;

    miniLabel = value.toString();
    return kreportPropertyChange();
}

// CONTROLLER_ID keeps only its low byte: 300 is read as 300 & 0xff = 44, and 256 as 0, which
// KsaveXMLAttribute then leaves out.
bool KControlMiniControlComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    // The panel numbers its keys in one byte; older files are read by that byte, as the panel
    // would.
    controllerID = (juce::uint8) (kreadLeadingInteger (element, KPageXml::CONTROLLER_ID, 0) & 0xff);
    miniLabel = KUtility::KreadLineTextAttribute (element, KPageXml::MINI_LABEL);
    return true;
}

bool KControlMiniControlComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // The chain stops at the first write that fails. A controller ID of 0 and an empty label are
    // not written; loading gives the same values back for absent attributes.
    return KControlBaseComponent::KsaveXMLAttribute (stream, b, c)
        && (controllerID == 0 || kwriteAttribute (stream, KPageXml::CONTROLLER_ID, juce::String ((int) controllerID)))
        && (miniLabel.isEmpty() || kwriteAttribute (stream, KPageXml::MINI_LABEL, KUtility::KescapeXMLText (miniLabel)));
}

// Fills the current record part by part, then moves on. KnextRecord stands last in the chain, so
// it runs only when each setter before it has accepted its part.
bool KControlMiniControlComponent::kwriteRecord (const KDSPParameterID& identifier, juce::uint64 deviceID,
                                                KCalvoriaMiniPanelConfig& image) const
{
    // Each setter refuses a record that does not fit whole, so nothing is written past the
    // image.
    return image.KsetRecordDeviceID (deviceID)
        && image.KsetRecordModule (identifier.KgetModuleID(), identifier.KgetModuleType(), identifier.KgetModuleDefinitionName())
        && image.KsetRecordAddress (identifier.KgetChannel(), identifier.KgetAux(), identifier.KgetParameterNumber())
        && image.KsetRecordValues (KgetEffectiveMaximum(), KgetEffectiveMinimum(), KgetEffectiveStep(),
                                   (juce::uint32) KgetActionValue())
        && image.KsetRecordOption1 (controllerID)
        && image.KsetRecordOption2 (miniControlNoControlID)
        && image.KnextRecord();
}

// For a control addressing every device, two identifiers and three devices give six records: both
// identifiers for the first device, then both for the second, then both for the third, 6 * 64 =
// 384 bytes if there is room. An empty device list gives no record and the answer true.
bool KControlMiniControlComponent::KwritePanelRecords (const juce::Array<juce::uint64>& devices, KCalvoriaMiniPanelConfig& image)
{
    // A full image ends the records without failing; only a record cut short by the image's
    // end is a failure.
    auto imageFull = [&image] { return image.KgetWritePosition() >= KCalvoriaMiniPanelConfig::kImageSize; };

    // Fullness is asked first, so a full image answers true without being touched. This test
    // precedes the one for all devices, so a control without identifiers takes one blank record,
    // not one per device.
    if (KgetNumParameterIDs() == 0)
        return imageFull() || (image.KclearRecord() && image.KnextRecord());

    // The pointer is an optional device: null lets each identifier bring its own device ID,
    // otherwise the ID pointed to replaces it for the whole pass.
    auto writePass = [&] (const juce::uint64* passDevice)
    {
        // Fullness is asked before each record because kwriteRecord moves the write position. A
        // pass that starts on a full image writes nothing and answers true, so the loop over the
        // devices needs no such test.
        for (int i = 0; i < KgetNumParameterIDs() && ! imageFull(); ++i)
        {
            auto* identifier = KgetDSPParameterID (i);
            if (identifier == nullptr)
                continue;

            const auto deviceID = passDevice != nullptr ? *passDevice : identifier->KgetDevicePhysicalID();
            if (! kwriteRecord (*identifier, deviceID, image))
                return false;
        }
        return true;
    };

    if (! KisToAllDevices())
        return writePass (nullptr);

    for (const auto& device : devices)
        if (! writePass (&device))
            return false;

    return true;
}

bool KControlMiniControlComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    return kskipWebEntry ("KControlMiniControlComponent");
}

//==============================================================================
void KControlMiniButtonComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlMiniControlComponent::KobjectClone (clone, flag);

    // No log line here: the mini control's clone has already written one for a foreign class. A
    // dial as target takes the mini fields and goes without this flag.
    if (auto* target = dynamic_cast<KControlMiniButtonComponent*> (clone))
        target->asAction = asAction;
}

bool KControlMiniButtonComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlMiniControlComponent::KloadXMLAttribute (element))
        return false;

    // The whole byte is kept, though only 1 counts as inverted: a REVERSE of 2 is shown as not
    // inverted and saved as 2 again, until an edit sets it to 0 or 1.
    reverse = (juce::uint8) (kreadLeadingInteger (element, KPageXml::REVERSE, 0) & 0xff);
    asAction = element.getStringAttribute (KPageXml::AS_ACTION) == KObjectXml::TRUE_TEXT;
    return true;
}

bool KControlMiniButtonComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KControlMiniControlComponent::KsaveXMLAttribute (stream, b, c)
        && (reverse == 0 || kwriteAttribute (stream, KPageXml::REVERSE, juce::String ((int) reverse)))
        && (! asAction || kwriteAttribute (stream, KPageXml::AS_ACTION, KObjectXml::TRUE_TEXT));
}

bool KControlMiniButtonComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlMiniControlComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    const bool readOnly = miniReadOnly (editFlag, editableFlag);
    list.KsetProperty (miniPropertyInvert, readOnly, reverse == 1);
    list.KsetProperty (miniPropertyButtonKind, readOnly,
                       KUtility::KgetLocalizedText (asAction ? miniTextActionButton : miniTextToggleButton));

    if (asAction)
        kofferActionValue (list, readOnly);

    list.KresetProperty (miniPropertyMaximum);
    list.KresetProperty (miniPropertyMinimum);
    list.KresetProperty (miniPropertyStep);
    return true;
}

bool KControlMiniButtonComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KControlMiniControlComponent::KsetPropertyData (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case miniPropertyInvert:
            reverse = (bool) value ? 1 : 0;
            return kreportPropertyChange();

        case miniPropertyActionValueText:
        case miniPropertyActionValueChoice:
            return ksetActionValueProperty (propertyNumber, value);

        case miniPropertyButtonKind:
        {
            // The kind is recognised by its localized text, and anything but the action text means
            // toggle. Choosing the kind already set answers false before the action value is
            // touched, so an entered value survives.
            const bool becomesAction = value.toString() == KUtility::KgetLocalizedText (miniTextActionButton);
            if (becomesAction == asAction)
                return false;

            // The kind and the action value are saved with the page: the change must mark it
            // modified, or closing the page would drop it without a question.
            asAction = becomesAction;
            // With an effective minimum of 5, a button that becomes an action button starts with
            // the value 5; on the way back the value is unset, whatever was entered meanwhile.
            KsetActionValue (asAction ? KgetEffectiveMinimum() : kUnsetValue);
            return kreportPropertyChange();
        }

        default:
            return false;
    }
}
