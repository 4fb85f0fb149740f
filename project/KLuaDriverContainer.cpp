/*
 * Keeps a Lua driver, which is a definition with script, counts and parameters plus the control
 * pages held as children, and reads and writes both as one XML file. Saving refreshes the
 * signature, the modification date and the driver ID of the pages before anything is written, then
 * puts the output of KsaveXML inside a library element. Loading finds that element again and hands
 * it to KloadXML, which needs both the definition and the interface part. Most field setters share
 * one helper that marks the driver modified only on a real change, and the mark is cleared after a
 * successful load or save.
 */
#include "project/KLuaDriverContainer.h"

#include "definitions/KDefinitionXmlNames.h"
#include "foundation/KClockTexts.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KXmlNames.h"
#include "model/KObjectPropertyList.h"
#include "project/KControlPanelContainer.h"
#include "project/KControlPanelLuaContainer.h"
#include "project/KProjectXmlNames.h"

#include <memory>

namespace
{
    // Properties of the named component that the driver does not show.
    constexpr int luaDriverHiddenProperties[] = { 1, 3, 4, 5, 6, 7, 8, 9, 22 };

    // The filter for the child editors: children of another type get none from this container, and
    // a null child gives false.
    bool luaDriverIsPage (KBaseObject* child)
    {
        return dynamic_cast<KControlPanelLuaContainer*> (child) != nullptr;
    }

    bool luaDriverWrite (juce::OutputStream& stream, const juce::String& text)
    {
        return KUtility::KwriteStringToStream (stream, text);
    }

    // Letter case is ignored, so a file whose tags are written in another case still loads.
    bool luaDriverHasTag (const juce::XmlElement& element, const char* tag)
    {
        return element.getTagName().equalsIgnoreCase (tag);
    }

    // Paths come from the user and from stored settings; a relative one names a file in the
    // working folder.
    juce::File luaDriverFileOf (const juce::String& path)
    {
        // getChildFile returns an absolute path as it is. An empty path would give the working
        // folder itself, which is why both callers test for it.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

KLuaDriverContainer::KLuaDriverContainer()
{
    KsetAcceptedChildTags ({ KProjectXml::LUA_PANEL });
}

KLuaDriverContainer::~KLuaDriverContainer() = default;

//==============================================================================
void KLuaDriverContainer::KcopyChildrenInto (KBaseContainer* target)
{
    KNamedContainer::KcopyChildrenInto (target);

    // A target that is no Lua driver gets just what the base class copies, as it has no definition
    // to fill.
    if (auto* driver = dynamic_cast<KLuaDriverContainer*> (target))
        definition.KcopyDefinition (&driver->definition);
}

bool KLuaDriverContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    layoutCode = kEditorLayout;
    // Clearing an OwnedArray deletes the editors still in it, so pointers to them from an earlier
    // call end here.
    editors.clear();
    // The order of these calls sets the order of the editors: driver, script, then the pages.
    kcreateEditorFromFactory (kLuaDriverEditorObjectID, parentView, editors);
    kcreateEditorFromFactory (kLuaScriptEditorObjectID, parentView, editors);
    kcreateChildEditors (KControlPanelContainer::kControlPanelEditorObjectID, parentView, editors, luaDriverIsPage);
    return true;
}

KBaseObject* KLuaDriverContainer::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    // The log text is the one the editor panel has always written for this container.
    return kcreateChildEditor (KControlPanelContainer::kControlPanelEditorObjectID, parentView, child, luaDriverIsPage,
                               "KPembraControlDevice->KcreateObjectEditorForChild: Child not found!");
}

KBaseObject* KLuaDriverContainer::KcreateDefaultChild()
{
    auto page = KObjectFactory::KcreateObjectAs<KControlPanelLuaContainer> (kLuaPageObjectID, kgetModelObject(), nullptr);
    if (page == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KLuaDriverContainer::KcreateDefaultChild: Error creating child panel");
        return nullptr;
    }

    page->KsetName ("Page 1");

    // The page is given up to the container here, so the caller must not delete the returned
    // pointer.
    auto* added = page.release();
    KaddChild (added);
    return added;
}

//==============================================================================
bool KLuaDriverContainer::KloadXML (const juce::XmlElement& element)
{
    bool definitionRead = false;
    // The definition and the interface are looked for in separate passes, so their order in the
    // file does not matter.
    for (auto* driverDef : element.getChildIterator())
    {
        if (! luaDriverHasTag (*driverDef, KDefinitionXmlNames::kTagDriverDefinition))
            continue;

        for (auto* child : driverDef->getChildIterator())
        {
            // KloadXML of the definition reports success by a value other than 0. An element that
            // fails to load does not end the search; the first one that loads is taken.
            if (luaDriverHasTag (*child, KDefinitionXmlNames::kTagDefinition) && definition.KloadXML (child) != 0)
            {
                definitionRead = true;
                break;
            }
        }

        // The break above leaves only the inner loop, so the outer one is ended here. Otherwise a
        // later driver element would load over the definition just read.
        if (definitionRead)
            break;
    }

    if (! definitionRead)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KLuaDriverContainer::KloadXML: Driver tag not found!");
        return false;
    }

    bool interfaceRead = false;
    for (auto* child : element.getChildIterator())
    {
        // The pages and the container's own data are read by the base class from the interface
        // element, not from the element given to this method.
        if (luaDriverHasTag (*child, KProjectXml::LUA_INTERFACE_DEF) && KNamedContainer::KloadXML (*child))
        {
            interfaceRead = true;
            break;
        }
    }

    if (! interfaceRead)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KLuaDriverContainer::KloadXML: Interface tag not found!");
        return false;
    }

    // Done last, so that no mark set while reading makes a freshly loaded driver look changed.
    KsetModifiedWithChildren (false);
    return true;
}

bool KLuaDriverContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    const juce::String driverTag (KDefinitionXmlNames::kTagDriverDefinition);
    const juce::String interfaceTag (KProjectXml::LUA_INTERFACE_DEF);

    // The chain stops at the first write that fails and returns false. The two elements are
    // written side by side, as KloadXML looks for them. The opening interface tag has no closing
    // bracket yet, because the base class goes on writing from inside it.
    return luaDriverWrite (stream, "\n<" + driverTag + ">\n")
        && definition.KsaveXMLAttribute (stream)
        && luaDriverWrite (stream, "\n</" + driverTag + ">\n")
        && luaDriverWrite (stream, "\n<" + interfaceTag)
        && KNamedContainer::KsaveXML (stream, a, b, c)
        && luaDriverWrite (stream, "\n</" + interfaceTag + ">\n");
}

bool KLuaDriverContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KNamedContainer::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // Shows the text as KupdatePanelParameterList last built it; it is not rebuilt here.
    list.KsetProperty (kPropertyPageParameterList, true, panelParameterList);

    // Has to follow the base call, which fills the list; properties reset before it could be set
    // again.
    for (int property : luaDriverHiddenProperties)
        list.KresetProperty (property);

    return true;
}

//==============================================================================
bool KLuaDriverContainer::KsaveDriverXML (const juce::String& path)
{
    // One text serves for an unusable target, a failed flush and a failed move.
    constexpr const char* copyFailure = "KLuaDriverContainer::KsaveDriverXML: Error copying temp file";

    // A folder in the place of the target fails before anything changes.
    const auto target = luaDriverFileOf (path);
    if (path.isEmpty() || target.isDirectory())
    {
        KUtility::KwriteLog (K_LOG_ERROR, copyFailure);
        return false;
    }

    // The signature covers the description, maker, author and creation date only, so it is
    // taken before the modification date changes; both stay changed when the save fails.
    definition.KupdateSignature();
    KupdateModifiedDate();
    // The pages take over the current driver ID before they are written, so that the file holds
    // the same ID in the pages and in the definition.
    KsetPagesDriverID();

    const juce::String libraryTag (KDefinitionXmlNames::kTagLibrary);
    // The writer below can only return true or false, so it leaves the reason for a failure here
    // for the switch to pick up.
    const char* contentFailure = nullptr;

    // Run by KsaveEnvelopedXMLFile between its header and footer. It captures by reference, which
    // is fine as the call ends before this method does.
    const auto writeContent = [&] (juce::OutputStream& stream)
    {
        if (! luaDriverWrite (stream, "\n<" + libraryTag + ">\n"))
        {
            contentFailure = "KLuaDriverContainer::KsaveDriverXML: Error writing header";
            return false;
        }

        if (! KsaveXML (stream, 1, 0, 0))
        {
            contentFailure = "KLuaDriverContainer::KsaveDriverXML: Error writing container data";
            return false;
        }

        if (! luaDriverWrite (stream, "\n</" + libraryTag + ">\n"))
        {
            contentFailure = "KLuaDriverContainer::KsaveDriverXML: Error writing end tag and footer";
            return false;
        }

        return true;
    };

    const char* failure = nullptr;
    // The content goes to a temporary file first and is moved to the target at the end. The result
    // tells which step failed, and each step has its own log text.
    switch (KUtility::KsaveEnvelopedXMLFile (target, kTemporaryFileName, K_XML_TYPE_LUA_DRIVER, writeContent))
    {
        case K_SAVE_OK:
            break;
        case K_SAVE_TEMPORARY_FILE_FAILED:
            // The temporary file could not be opened; the driver file has no line for that.
            return false;
        case K_SAVE_HEADER_FAILED:
            failure = "KLuaDriverContainer::KsaveDriverXML: Error writing header";
            break;
        case K_SAVE_CONTENT_FAILED:
            // The general text is used if the content step failed without the writer naming a
            // reason.
            failure = contentFailure != nullptr ? contentFailure : "KLuaDriverContainer::KsaveDriverXML: Error writing container data";
            break;
        case K_SAVE_FOOTER_FAILED:
            failure = "KLuaDriverContainer::KsaveDriverXML: Error writing end tag and footer";
            break;
        case K_SAVE_FLUSH_FAILED:
        case K_SAVE_MOVE_FAILED:
        // A result not listed here counts as a failure as well, because it sets a log text.
        default:
            failure = copyFailure;
            break;
    }

    if (failure != nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, failure);
        return false;
    }

    // Reached only after a complete save. The failure paths return earlier and leave the mark
    // alone, so a driver with unsaved changes still counts as modified.
    KsetModifiedWithChildren (false);
    return true;
}

bool KLuaDriverContainer::KloadDriverXML (const juce::String& path)
{
    const auto file = luaDriverFileOf (path);
    // existsAsFile is false for a folder too, so a folder path ends here and never reaches the
    // parser.
    if (path.isEmpty() || ! file.existsAsFile())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KLuaDriverContainer::KloadDriverXML: Driver file does not exists :" + path);
        return false;
    }

    juce::String parseError;
    const auto root = KUtility::KparseOutsideXMLFile (file, &parseError);
    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KLuaDriverContainer::KloadDriverXML: Cannot Parse XML from file:" + file.getFileName()
                                                  + " *** Error : " + parseError);
        return false;
    }

    // Well-formed XML with another root element is refused before its content is looked at.
    if (! luaDriverHasTag (*root, KXmlNames::kRoot))
        return false;

    const auto* library = KUtility::KfindChildElementIgnoringCase (*root, KDefinitionXmlNames::kTagLibrary);
    // The null test comes first, so a file without a library element returns false and nothing is
    // loaded.
    return library != nullptr && KloadXML (*library);
}

//==============================================================================
void KLuaDriverContainer::KupdatePanelParameterList()
{
    // One list is handed from page to page and gathers the names in page order. Children of other
    // types are passed over.
    juce::StringArray names;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (const auto* page = dynamic_cast<const KControlPanelLuaContainer*> (KgetChild (i)))
            page->KcollectLuaParameterNames (names);

    // The text is built anew each time. Two names give two lines, each ended by a line break, the
    // last one included; without names the text is empty.
    panelParameterList.clear();
    for (const auto& name : names)
        panelParameterList << name << "\n";
}

void KLuaDriverContainer::KupdateModifiedDate()
{
    // Goes to the definition directly and not through ksetField, so the new date does not mark the
    // driver modified here.
    definition.KsetModificationDate (KUtility::KgetCurrentDateTimeText());
}

void KLuaDriverContainer::KsetPagesDriverID()
{
    // Takes control pages of any kind, while the parameter list uses the Lua pages only. The cast
    // keeps the bits of the ID, so -1 would reach a page as 4294967295.
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* page = dynamic_cast<KControlPanelContainer*> (KgetChild (i)))
            page->KsetLuaDriverID ((juce::uint32) definition.KgetID());
}

//==============================================================================
template <typename Value, typename Getter, typename Setter>
void KLuaDriverContainer::ksetField (const Value& value, Getter get, Setter set)
{
    // Setting the value that is already there changes nothing and sends no notification, so an
    // editor may write back an unchanged field freely.
    if (get() == value)
        return;

    // The value is stored before the parent is told, so whoever reacts to the notification reads
    // the new one.
    set (value);
    KsetModifiedAndNotifyParent (true);
}

void KLuaDriverContainer::KsetDriverName (const juce::String& name)
{
    // The first lambda reads the current value for the comparison, the second stores the new one.
    // The setters below follow the same pattern, each with its own pair.
    ksetField (name, [this] { return definition.KgetName(); }, [this] (const juce::String& v) { definition.KsetName (v); });
}

void KLuaDriverContainer::KsetDriverDescription (const juce::String& description)
{
    ksetField (description, [this] { return definition.KgetDescription(); }, [this] (const juce::String& v) { definition.KsetDescription (v); });
}

void KLuaDriverContainer::KsetDriverCategory1 (const juce::String& category)
{
    ksetField (category, [this] { return definition.KgetCategory1(); }, [this] (const juce::String& v) { definition.KsetCategory1 (v); });
}

void KLuaDriverContainer::KsetDriverCategory2 (const juce::String& category)
{
    ksetField (category, [this] { return definition.KgetCategory2(); }, [this] (const juce::String& v) { definition.KsetCategory2 (v); });
}

void KLuaDriverContainer::KsetDriverManufacturer (const juce::String& manufacturer)
{
    ksetField (manufacturer, [this] { return definition.KgetManufacturer(); }, [this] (const juce::String& v) { definition.KsetManufacturer (v); });
}

void KLuaDriverContainer::KsetDriverVersion (const juce::String& version)
{
    ksetField (version, [this] { return definition.KgetVersion(); }, [this] (const juce::String& v) { definition.KsetVersion (v); });
}

void KLuaDriverContainer::KsetDriverScript (const juce::String& script)
{
    ksetField (script, [this] { return definition.KgetScript(); }, [this] (const juce::String& v) { definition.KsetScript (v); });
}

void KLuaDriverContainer::KsetDriverAuthor (const juce::String& author)
{
    ksetField (author, [this] { return definition.KgetAuthor(); }, [this] (const juce::String& v) { definition.KsetAuthor (v); });
}

void KLuaDriverContainer::KsetNumInputs (juce::uint16 count)
{
    ksetField (count, [this] { return definition.KgetNumIn(); }, [this] (juce::uint16 v) { definition.KsetNumIn (v); });
}

void KLuaDriverContainer::KsetNumOutputs (juce::uint16 count)
{
    ksetField (count, [this] { return definition.KgetNumOut(); }, [this] (juce::uint16 v) { definition.KsetNumOut (v); });
}

void KLuaDriverContainer::KsetNumNetworkInputs (juce::uint16 count)
{
    ksetField (count, [this] { return definition.KgetNumNetIn(); }, [this] (juce::uint16 v)
    {
        // The count is stored first, since kupdateConfigurationMap reads it back from the
        // definition. Both happen before the parent is notified, and neither when the count is
        // unchanged.
        definition.KsetNumNetIn (v);
        kupdateConfigurationMap();
    });
}

void KLuaDriverContainer::KsetNumNetworkOutputs (juce::uint16 count)
{
    ksetField (count, [this] { return definition.KgetNumNetOut(); }, [this] (juce::uint16 v)
    {
        // The same order as for the network inputs: store the count, then derive the map flag from
        // both counts.
        definition.KsetNumNetOut (v);
        kupdateConfigurationMap();
    });
}

void KLuaDriverContainer::KsetDriverID (int driverID)
{
    // Both fields name the driver; one that differs from the ID is brought back to it too.
    if (definition.KgetID() == driverID && definition.KgetControlProtocol() == driverID)
        return;

    // The pages keep their old driver ID for now; KsaveDriverXML passes the new one on through
    // KsetPagesDriverID.
    definition.KsetID (driverID);
    definition.KsetControlProtocol (driverID);
    KsetModifiedAndNotifyParent (true);
}

void KLuaDriverContainer::kupdateConfigurationMap()
{
    // The flag follows from the two counts: 2 network inputs and 0 outputs give true, and setting
    // the inputs back to 0 gives false. A new way of changing either count has to call this too.
    definition.KsetConfigurationMap (definition.KgetNumNetIn() > 0 || definition.KgetNumNetOut() > 0);
}

//==============================================================================
KGenericProtocolParameter* KLuaDriverContainer::KaddDriverParameter (int& index)
{
    // The index is passed on by reference, so what the definition writes to it reaches the caller.
    return definition.KaddParameter (index);
}

bool KLuaDriverContainer::KremoveDriverParameter (int index)
{
    // The index is not checked here; the definition judges it, and its answer is returned as it
    // is.
    return definition.KremoveParameter (index);
}
