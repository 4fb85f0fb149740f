// The current-value documents of KCompilableComponent: export, import from compiled-in
// documents and user files, and the reset to the compiled-in defaults.

#include "model/modules/KCompilableComponent.h"
#include "foundation/KCheckedAttributes.h"

#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KResources.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "model/KObjectXmlNames.h"

namespace
{
    // Handed to the shared saver as the document's kind; the export itself goes to the path of the
    // target.
    constexpr const char* kDocumentKindFileName = "DSPParameter.xml";

    constexpr int kDocumentInternalErrorRow = 71;
    constexpr int kDocumentWrongTypeRow = 291;
    constexpr int kDocumentMismatchRow = 292;

    juce::String documentInternalError (const char* code)
    {
        return KUtility::KgetLocalizedMessageText (kDocumentInternalErrorRow) + code + "\n";
    }

    bool documentWriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        // The value is written as it stands. Text that may hold quotes or angle brackets has to be
        // escaped by the caller, as the export does with the definition name; the numbers need no
        // escaping.
        return KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + value + "\"");
    }
}

bool KCompilableComponent::KexportCurrentValueToFile (const juce::File& target, juce::String& error)
{
    const auto* definition = KgetDSPModuleDefinition();
    // Tested before the saver is called, because the writer below uses both pointers without
    // asking again. The target is not touched in this case.
    if (definition == nullptr || currentValues == nullptr)
    {
        error = documentInternalError ("DSP0009");
        return false;
    }

    // The saver reports one result for any failed content, so this variable, captured by
    // reference, records the step that was running. If the values cannot be written it holds
    // DSP0005, and the switch below puts that code into the error text.
    const char* contentCode = "DSP0004";
    const auto writeContent = [&] (juce::OutputStream& stream)
    {
        // The start tag ends with a blank and every attribute begins with one, so two blanks
        // stand before DSP_DEF_NAME, as the files have always had.
        contentCode = "DSP0004";
        // The chain stops at the first failed write. The definition name and the three counts are
        // what kimportCurrentValueDocument compares before it accepts a document, so both places
        // have to change together.
        if (! KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::DSP_PARAMETER + " ")
            || ! documentWriteAttribute (stream, KObjectXml::DSP_DEF_NAME, KUtility::KescapeXMLText (definition->KgetName()))
            || ! documentWriteAttribute (stream, KObjectXml::NUM_IN_GROUP, juce::String (KgetNumInputs()))
            || ! documentWriteAttribute (stream, KObjectXml::NUM_OUT_GROUP, juce::String (KgetNumOutputs()))
            || ! documentWriteAttribute (stream, KObjectXml::NUM_AUX, juce::String (numAux))
            || ! KUtility::KwriteStringToStream (stream, ">"))
            return false;

        contentCode = "DSP0005";
        if (! currentValues->KsaveXML (stream, 1, 0, 1))
            return false;

        contentCode = "DSP0006";
        return KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KObjectXml::DSP_PARAMETER + ">\n");
    };

    // The shared saver makes the temporary file beside the target and renames it over the
    // target only when everything was written: a failed export leaves the target as it was.
    switch (KUtility::KsaveEnvelopedXMLFile (target, kDocumentKindFileName, K_XML_TYPE_DSP_PARAMETER, writeContent))
    {
        case K_SAVE_OK:
            return true;

        case K_SAVE_TEMPORARY_FILE_FAILED:
            error = documentInternalError ("DSP0009");
            return false;

        case K_SAVE_HEADER_FAILED:
            KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent::KexportCurrentValueToFile: Error writing header");
            error = documentInternalError ("DSP0003");
            return false;

        case K_SAVE_CONTENT_FAILED:
            error = documentInternalError (contentCode);
            return false;

        case K_SAVE_FOOTER_FAILED:
            KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent::KexportCurrentValueToFile: Error writing footer");
            error = documentInternalError ("DSP0007");
            return false;

        // A failed flush, a failed move and any result not named above share one code.
        case K_SAVE_FLUSH_FAILED:
        case K_SAVE_MOVE_FAILED:
        default:
            KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent::KexportCurrentValueToFile: Error copying temp file");
            error = documentInternalError ("DSP0008");
            return false;
    }
}

bool KCompilableComponent::KimportCurrentValueFromResource (const juce::String& resourceName, juce::String& error)
{
    // Needed here because kimportCurrentValueDocument reads the definition's name without a null
    // test.
    if (KgetDSPModuleDefinition() == nullptr || currentValues == nullptr)
    {
        error = documentInternalError ("DSP0010");
        return false;
    }

    int size = 0;
    const char* data = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size);

    // An unknown resource becomes an empty text, which does not parse, so it takes the same logged
    // exit as a malformed document.
    juce::XmlDocument document (data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String());
    const auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::KimportCurrentValueFromResource: Cannot Parse XML from resource:"
                                                  + resourceName + " *** Error : " + document.getLastParseError());
        return false;
    }

    return kimportCurrentValueDocument (*root, error);
}

bool KCompilableComponent::KimportCurrentValueFromXML (const juce::File& file, juce::String& error)
{
    // existsAsFile also refuses a folder, so the header reader gets only the path of an existing
    // file.
    if (KgetDSPModuleDefinition() == nullptr || currentValues == nullptr || ! file.existsAsFile())
    {
        error = documentInternalError ("DSP0010");
        return false;
    }

    // These three are filled by the header reader and not used further; only the type it returns
    // matters. Checking that type before the full parse gives a document of another kind its own
    // message instead of the general DSP0010.
    juce::String application, version;
    int edition = 0;
    if (KUtility::KreadXMLFileHeader (file, application, version, edition) != K_XML_TYPE_DSP_PARAMETER)
    {
        error = KUtility::KgetLocalizedMessageText (kDocumentWrongTypeRow);
        return false;
    }

    const auto root = KUtility::KparseOutsideXMLFile (file);
    if (root == nullptr)
    {
        error = documentInternalError ("DSP0010");
        return false;
    }

    return kimportCurrentValueDocument (*root, error);
}

void KCompilableComponent::KimportDefaultCurrentValues()
{
    // The order matters: the rebuild with reset puts every value to its definition default, and
    // the compiled-in defaults then go over it. The other way round the reset would wipe them out.
    // The device ID of 0 plays no part, since reading from a device is off. Listeners are told
    // once, after both steps.
    kreGenerateCurrentValueList (true, false, 0);
    kimportDefinedDefaults();
    knotifyAllValuesChanged();
}

bool KCompilableComponent::kimportCurrentValueDocument (const juce::XmlElement& root, juce::String& error)
{
    const auto* definition = KgetDSPModuleDefinition();

    // The elements are taken in document order, and the first one that does not fit ends the
    // import, even if a fitting one follows.
    for (auto* parameters : root.getChildWithTagNameIterator (KObjectXml::DSP_PARAMETER))
    {
        // Values only fit a module of the same definition and channel layout.
        if (parameters->getStringAttribute (KObjectXml::DSP_DEF_NAME) != definition->KgetName()
            || KUtility::KreadIntAttribute<int> (*parameters, KObjectXml::NUM_IN_GROUP, 0) != KgetNumInputs()
            || KUtility::KreadIntAttribute<int> (*parameters, KObjectXml::NUM_OUT_GROUP, 0) != KgetNumOutputs()
            || KUtility::KreadIntAttribute<int> (*parameters, KObjectXml::NUM_AUX, 0) != numAux)
        {
            // A module with 2 inputs and 2 outputs refuses a document saved with 4 outputs. A
            // missing count is read as 0, so a document without NUM_AUX fits only a module whose
            // aux count is 0. The current values stay as they were.
            error = KUtility::KgetLocalizedMessageText (kDocumentMismatchRow);
            return false;
        }

        for (auto* element : parameters->getChildWithTagNameIterator (KObjectXml::PRESET))
        {
            // Each element is loaded into a preset of its own, so a load that fails halfway leaves
            // the current values untouched.
            auto preset = kmakePreset (this);
            // The ID can be tested only after loading, which reads it from the element. A preset
            // with ID 5 is passed over and the search goes on; the first one with ID 1000 is
            // taken.
            if (preset != nullptr && preset->KloadXML (*element) && preset->KgetPresetID() == KModulePreset::kCurrentValueID)
            {
                // The list is replaced whole, not merged. The old one is deleted here, so a
                // pointer obtained earlier from KgetCurrentValueList must not be used after an
                // import.
                currentValues = std::move (preset);
                return true;
            }
        }
    }

    // Also reached when the document has no DSP_PARAMETER element at all; the present values are
    // kept.
    error = documentInternalError ("DSP0010");
    return false;
}
