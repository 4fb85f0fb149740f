/*
 * Loads a mini panel page from its template and turns its controls into records of a configuration
 * image. Compiling gathers the devices, resets the image, then re-targets and writes one control
 * after another. A failure ends the run at once with error code and message set, while success
 * leaves both untouched.
 */
#include "project/KControlPanelMiniContainer.h"

#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "foundation/KLocalizedText.h"
#include "pages/KControlMiniControlComponent.h"
#include "project/KProjectXmlNames.h"
#include "model/KObjectPropertyList.h"

namespace
{
    constexpr int miniCompileFailureCode = 2;
    constexpr int miniMessageInternalError = 71;
    constexpr int miniMessageControlNotLoaded = 76;
}

KControlPanelMiniContainer::KControlPanelMiniContainer()
    : KControlPanelContainer (KProjectXml::MINI_PANEL, "KControlPanelMiniContainer", 4, 5)
{
}

KControlPanelMiniContainer::~KControlPanelMiniContainer() = default;

bool KControlPanelMiniContainer::KloadContainerXMLFromResource (const juce::String& resourceName)
{
    return kloadTemplateResource (resourceName);
}

bool KControlPanelMiniContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlPanelContainer::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KresetProperty (kPropertyPassword);
    return true;
}

bool KControlPanelMiniContainer::KcompileMiniPanelConfig (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& dspDeviceIDs,
                                                          const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes,
                                                          KCalvoriaMiniPanelConfig* image, int& errorCode, juce::String& message)
{
    if (image == nullptr)
    {
        errorCode = miniCompileFailureCode;
        message << KUtility::KgetLocalizedMessageText (miniMessageInternalError) << "MINI0001" << "\n";
        return false;
    }

    juce::Array<juce::uint64> devices;
    // Several entries may lead to the same device, which is kept once at its first place: the
    // values 5, 7, 5 give 5, 7.
    for (const auto& entry : dspDeviceIDs)
        devices.addIfNotAlreadyThere (entry.second);

    // Each call starts the image over, so records of an earlier call on the same image do not
    // survive this line.
    image->KresetRecords();

    // A full image ends the loop without an error: later controls are neither re-targeted nor
    // written, and the result is still true.
    for (int i = 0; i < KgetNumChildren() && image->KgetUsedLength() < KCalvoriaMiniPanelConfig::kImageSize; ++i)
    {
        auto* control = dynamic_cast<KControlMiniControlComponent*> (KgetChild (i));
        if (control == nullptr)
            continue;

        // Re-targeting comes before writing so that the records follow the new devices; it acts on
        // the page's own control, not on a copy.
        control->KremapDeviceIDs (deviceIDs, dspDeviceIDs, protocolData, dspTypes);
        if (! control->KwritePanelRecords (devices, *image))
        {
            errorCode = miniCompileFailureCode;
            message << KUtility::KgetLocalizedMessageText (miniMessageControlNotLoaded) << "\n";
            return false;
        }
    }

    return true;
}
