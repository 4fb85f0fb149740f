/*
 * Keeps a button tied to one project preset and puts it on the web page. The preset ID is the key
 * and the name a copy: initialising joins the project's preset container as a listener, and each
 * notification then looks the name up again by the ID. The container joined is remembered through
 * a weak reference, so that the button can leave it later. For the web, a script entry and an HTML
 * block are written that share one object name.
 */
#include "pages/KControlPresetButtonComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "pages/KPageXmlNames.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"

namespace
{
    constexpr int presetButtonWidth = 80;
    constexpr int presetButtonHeight = 40;
    constexpr int presetPropertyMaximum = 23;
    constexpr int presetPropertyMinimum = 24;
    constexpr int presetPropertyStep = 25;
}

KControlPresetButtonComponent::~KControlPresetButtonComponent()
{
    // The weak reference turns null when the container goes first; the cast then gives null and
    // there is nothing to leave.
    if (auto* container = dynamic_cast<KProjectPresetContainer*> (joinedContainer.get()))
        container->KremovePresetContainerListener (this);
}

void KControlPresetButtonComponent::KobjectInitialize()
{
    presetName.clear();
    presetID = kNoPreset;
    KControlBaseComponent::KobjectInitialize();
    // These settings follow the base's initialisation, which would otherwise be free to replace
    // them with its defaults. The position is read back, so only the size changes.
    KsetAlwaysSend (true);
    kclearOnlineState();
    KsetComponentSizeAndPosition (KgetX(), KgetY(), presetButtonWidth, presetButtonHeight);

    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    auto* presets = project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
    // Initialising again in the same project must not add the listener twice, so a container
    // already joined is skipped. For another one, the old is left before the new is joined, and
    // the button listens to one container at a time.
    if (presets != nullptr && presets != joinedContainer.get())
    {
        if (auto* previous = dynamic_cast<KProjectPresetContainer*> (joinedContainer.get()))
            previous->KremovePresetContainerListener (this);

        presets->KaddPresetContainerListener (this);
        joinedContainer = presets;
    }
}

void KControlPresetButtonComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlPresetButtonComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPresetButtonComponent::KobjectClone: Invalid object type!");
        return;
    }

    // The joined container is not copied: the clone is a listener in its own right and joins
    // through its own KobjectInitialize.
    target->presetName = presetName;
    target->presetID = presetID;
}

bool KControlPresetButtonComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    presetName = KUtility::KreadLineTextAttribute (element, KPageXml::PRESET_NAME);
    // The low 16 bits are kept: 70000 is read as 70000 - 65536 = 4464. An absent attribute gives
    // kNoPreset.
    presetID = (juce::uint16) (kreadLeadingInteger (element, KPageXml::PRESET_ID, kNoPreset) & 0xffff);
    return true;
}

bool KControlPresetButtonComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // Only an empty name is left out; the ID is written even when it is kNoPreset.
    return KControlBaseComponent::KsaveXMLAttribute (stream, b, c)
        && (presetName.isEmpty() || kwriteAttribute (stream, KPageXml::PRESET_NAME, KUtility::KescapeXMLText (presetName)))
        && kwriteAttribute (stream, KPageXml::PRESET_ID, juce::String ((int) presetID));
}

bool KControlPresetButtonComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlBaseComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KresetProperty (presetPropertyMaximum);
    list.KresetProperty (presetPropertyMinimum);
    list.KresetProperty (presetPropertyStep);
    return true;
}

void KControlPresetButtonComponent::KpresetsChanged (KComponent* presetContainer)
{
    auto* presets = dynamic_cast<KProjectPresetContainer*> (presetContainer);
    // A name loaded from the page or set by hand holds only until this call replaces it.
    presetName = presets != nullptr ? presets->KgetPresetName (presetID) : juce::String();
    KsendChangeNotification();
}

bool KControlPresetButtonComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                       int& pageIndex, int& objectCounter)
{
    // The number is copied before the base receives the counter by reference, so this entry keeps
    // its own index whatever the base does with the counter.
    const int index = objectCounter++;
    const auto objectName = "K_" + juce::String (KgetComponentID());

    // A missing stream is the base's to refuse; nothing is written to it before.
    if (script != nullptr)
        KUtility::KwriteStringToStream (*script, "G_objectList[" + juce::String (index) + "] =\n{\n"
                                                     + "objType:\"PresetButton\", objName:\"" + objectName + "\", \n");

    // The streams are dereferenced without a test further down, which relies on the base having
    // answered false for a missing one.
    if (! KControlBaseComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    if (KgetNumParameterIDs() == 0)
        return false;

    // The leading comma continues the property list the base has just written into the same entry.
    juce::String properties (",\n");
    if (KisToAllDevices() && ! KgetAllDeviceIDs().isEmpty())
    {
        juce::StringArray devices;
        // Each ID becomes upper-case hex of at least 12 digits: 0x1a2b is written as
        // 0x000000001A2B. The prefix is added outside the upper-case call, so its x stays small.
        for (auto device : KgetAllDeviceIDs())
            devices.add ("0x" + juce::String::toHexString ((juce::int64) device).toUpperCase().paddedLeft ('0', 12));

        properties << "toAllDevice:true, deviceList:[" << devices.joinIntoString (", ") << "],\n";
    }

    // The name is the user's text; it goes on the page as a string literal, never as script.
    properties << "presetID:" << juce::String ((int) presetID) << ", presetNameString:\""
               << KUtility::KescapeJavaScriptText (presetName) << "\"\n\n};\n";
    KUtility::KwriteStringToStream (*script, properties);

    const juce::String indent ("   ");
    // The element IDs repeat the objName of the script entry with a suffix: component 17 gives
    // K_17 there and K_17_Name here. The preset's name itself stays out of the HTML.
    KUtility::KwriteStringToStream (*page, indent + "<!-- Preset Button -->\n"
        + indent + "<div class=\"KPresetObject\" id=\"" + objectName + "_Obj\" >\n"
        + indent + "<div class=\"KPresetNumber\" id=\"" + objectName + "_Number\"></div>\n"
        + indent + "<div class=\"KPresetName\" id=\"" + objectName + "_Name\"></div>\n"
        + indent + "<div class=\"KPresetAction\" id=\"" + objectName + "_Action\"></div>\n"
        + indent + "</div>\n");
    return true;
}

//==============================================================================
bool KControlPresetUpdateComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    // No web form: its common properties alone, without the entry frame, would be lines no
    // page script can read.
    return kskipWebEntry ("KControlPresetUpdateComponent");
}
