/*
 * Holds one DSP schematic: its modules as children, and up to four system components (CPU,
 * hardware, system, second system) in slots of their own outside the child list. Loading reads the
 * attributes and the modules through the base class, then fills the slots from their elements and
 * links the card modules to them; saving writes them back in that shape. Adding, removing or
 * changing a module marks the usage figures out of date, and the next calculation brings the MIPS
 * and memory figures of the cores up to date. Calculations run on a copy of the schematic's limits
 * and figures that is written back afterwards. Validation and compiling are handed to their own
 * classes.
 */
#include "project/KSchematicContainer.h"

#include "compiler/KSchematicCompiler.h"
#include "compiler/KSchematicResourceUsage.h"
#include "compiler/KSchematicValidation.h"
#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionXmlReading.h"
#include "devices/KBaseDevice.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "foundation/KReadRecord.h"
#include "model/KRefusedObject.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KResources.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectIDTable.h"
#include "model/KObjectXmlNames.h"
#include "model/KElementObject.h"
#include "model/cards/KCardConnectivityComponent.h"
#include "model/system/KSystemComponent.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"

#include <iterator>
#include <limits>

namespace
{
    constexpr int schematicContainerKind = 2;
    constexpr const char* kSystemModuleLoader = "KSchematicContainer::KloadXML";
    // Bit 1, the value 2. A mask of 6 (binary 110) has it and is accepted by
    // KacceptsContainerMask; a mask of 5 (binary 101) does not and is refused.
    constexpr int schematicContainerMask = 1 << 1;
    constexpr int schematicEditorObjectID = 220001;
    constexpr int schematicEditorLayout = 0;

    constexpr int schematicMarginRight = 300;
    constexpr int schematicMarginBottom = 200;

    constexpr int schematicPropertySamplingRate = 43;
    constexpr int schematicPropertyFirstMIPS = 44;       // 44 core 1, 45 core 2
    // The step of 2 per kind leaves room for exactly two cores: kind 3 on the second core is 46 +
    // 6 + 1 = 53. A third core would run into the next kind, as kind 0 with core index 2 gives 48,
    // the number of kind 1 on the first core.
    constexpr int schematicPropertyFirstMemory = 46;     // 46 + 2 × kind + core
    constexpr int schematicPropertyPhantom = 210;

    // Kinds count from 0 in the code and from 1 in the file, so kind 0 is read and written as
    // Memory1.
    juce::String schematicMemoryAttribute (int kind)
    {
        return KProjectXml::MEMORY_PREFIX + juce::String (kind + 1);
    }

    // The figure arrays have slots for kMaxFigureCores cores only, so loops over cores use this
    // count and not the raw one. The limit is applied while the number is still unsigned, so a
    // huge core count cannot turn negative in the cast.
    int schematicFigureCores (juce::uint32 coreCount)
    {
        return (int) juce::jmin (coreCount, (juce::uint32) KSchematicContainer::kMaxFigureCores);
    }

    /** The figure of each core, blank-separated, in the standard stream's default form. */
    template <typename FigureOf>
    juce::String schematicCoreList (juce::uint32 coreCount, FigureOf&& figureOf)
    {
        // One value is written per core that has a figure: a core count of 1 gives a single
        // number, and a core count of 0 gives an empty text.
        juce::StringArray values;
        for (int core = 0; core < schematicFigureCores (coreCount); ++core)
            values.add (KUtility::KconvertVarToText (figureOf (core), K_VALUE_TYPE_DOUBLE));

        return values.joinIntoString (" ");
    }

    /** The first two blank-, tab- or line-separated numbers of a per-core list into the cores;
        cores without a number keep theirs. */
    template <typename SetFigure>
    void schematicReadCoreList (const juce::String& text, SetFigure&& setFigure)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " \t\r\n", "");
        // Two blanks in a row would leave an empty token between the numbers. Kept, it would count
        // as a core of its own: "12.5  30" would give the second core 0 instead of 30.
        tokens.removeEmptyStrings();

        // Numbers beyond the last figure slot are ignored. A token that is no number reads as 0,
        // while an empty text sets nothing at all.
        for (int core = 0; core < juce::jmin (tokens.size(), KSchematicContainer::kMaxFigureCores); ++core)
            setFigure (core, tokens[core].getDoubleValue());
    }

    const juce::XmlElement* schematicFindSchematicChild (const juce::XmlElement& root)
    {
        return KUtility::KfindChildElementIgnoringCase (root, KProjectXml::SCHEMATIC);
    }
}

KSchematicContainer::KSchematicContainer()
{
    KsetContainerKind (schematicContainerKind);
    // Only the modules are COMPONENT elements directly under the schematic. Those of the system
    // components lie one level deeper, inside CPU_COMP and its like, which KloadXML reads itself.
    KsetAcceptedChildTags ({ KProjectXml::COMPONENT });
    // A drawing page of its own: its drawing holds its modules and links, and the drawing of
    // a page that holds it leaves it out.
    KsetContainerFlags (true, true);
}

KSchematicContainer::~KSchematicContainer()
{
    // The children outlive this part of the object; they must not call back into it.
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KDSPModuleComponent*> (KgetChild (i)))
            module->KremoveModuleListener (this);

    hardwareComponent.reset();
    systemComponent.reset();
    secondSystemComponent.reset();
    cpuComponent.reset();
}

//==============================================================================
std::unique_ptr<KComponent>& KSchematicContainer::kroleSlot (SystemRole role) noexcept
{
    // Hands out the owning slot itself, not the component in it, so that loading and copying can
    // fill it in place. The slot may be empty.
    switch (role)
    {
        case SystemRole::cpu:           return cpuComponent;
        case SystemRole::hardware:      return hardwareComponent;
        case SystemRole::system:        return systemComponent;
        // Leaves the switch for the return below it, which gives the function a valid reference to
        // return on every path.
        case SystemRole::secondSystem:  break;
    }

    return secondSystemComponent;
}

// Lists the filled slots only, so callers need no null check. The schematic keeps ownership, and
// the pointers hold only until a slot is refilled or the schematic goes.
juce::Array<KComponent*> KSchematicContainer::kgetSystemComponents() const
{
    juce::Array<KComponent*> present;
    for (auto* component : { hardwareComponent.get(), systemComponent.get(), secondSystemComponent.get(), cpuComponent.get() })
        if (component != nullptr)
            present.add (component);

    return present;
}

// Gives each card module the pointers as they stand at this moment, null for an empty slot. It has
// to run again whenever a slot is filled or cards are copied or loaded, or the cards would keep
// the earlier links. The second system component is not passed on.
void KSchematicContainer::klinkCardModules()
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (KgetChild (i)))
            card->KsetLinkedComponents (hardwareComponent.get(), systemComponent.get(), cpuComponent.get());
}

// Keeps a margin to the right of and below the content, and never makes the page smaller. With
// content ending at 1000, a page 1200 wide grows to 1300, while one 1600 wide stays as it is.
void KSchematicContainer::kgrowToContent()
{
    int right = 0, bottom = 0;
    KgetContentSize (right, bottom);
    KsetContainerSize (juce::jmax (right + schematicMarginRight, KgetContainerWidth()),
                       juce::jmax (bottom + schematicMarginBottom, KgetContainerHeight()));
}

// Works out the cost of this one module against the current limits and rate. The sums of the cores
// are only marked as out of date, so several changes in a row cost one summing at the next
// calculation. The mark is set for a child that is no compilable module as well.
void KSchematicContainer::kmoduleCostChanged (KBaseObject* module)
{
    if (auto* compilable = dynamic_cast<KDSPCompilableComponent*> (module))
        compilable->KcalculateModuleResource (maxMIPS, maxMemory, samplingRate);

    usageOutOfDate = true;
}

//==============================================================================
void KSchematicContainer::KcopyChildrenInto (KBaseContainer* target)
{
    KBaseContainer::KcopyChildrenInto (target);

    // A target of another container class gets the children and nothing more, as it has no slots
    // for system components.
    auto* schematic = dynamic_cast<KSchematicContainer*> (target);
    if (schematic == nullptr)
        return;

    schematic->dspType = dspType;

    for (auto role : { SystemRole::hardware, SystemRole::system, SystemRole::secondSystem, SystemRole::cpu })
    {
        auto* original = kroleSlot (role).get();
        // A role that is empty here leaves the target's slot as it was; it does not clear it.
        if (original == nullptr)
            continue;

        auto clone = KObjectFactory::KcreateObjectAs<KComponent> (original->KgetObjectID(), schematic, nullptr);
        if (clone == nullptr)
            continue;

        // The clone is made from the object ID alone and gets its values here, before it moves
        // into the target's slot. There it replaces, and so deletes, the component the slot held.
        original->KobjectClone (clone.get(), true);
        schematic->kroleSlot (role) = std::move (clone);
    }

    // The copied cards have to point at the target's own system components, so they are linked
    // only after all the slots have been dealt with.
    schematic->klinkCardModules();
}

// The shared last step of loading from a resource and from a buffer. The caller passes its own log
// line, so the log shows which of the two found no schematic element.
bool KSchematicContainer::kloadSchematicElementOf (const juce::XmlElement& root, const char* notFoundLog)
{
    const auto* element = schematicFindSchematicChild (root);
    if (element == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, notFoundLog);
        return false;
    }

    return KloadXML (*element);
}

bool KSchematicContainer::KloadContainerXMLFromResource (const juce::String& resourceName)
{
    int size = 0;
    const char* data = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size);

    // A missing resource comes back as null data and is parsed as an empty text. That has no
    // document element, so it ends in the parse error below and needs no branch of its own.
    juce::XmlDocument document (juce::String::fromUTF8 (data, data != nullptr ? size : 0));
    const auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer->KloadContainerXMLFromResource: Cannot Parse XML from resource:"
                                                  + resourceName + " *** Error : " + document.getLastParseError());
        return false;
    }

    return kloadSchematicElementOf (*root, "KSchematicContainer->KloadContainerXMLFromResource: Node NOT found:");
}

bool KSchematicContainer::KloadContainerXMLFromDataBuffer (const void* data, size_t size)
{
    // An empty buffer gets its own log line here, so a parse error further down means that there
    // were bytes but no usable XML.
    if (data == nullptr || size == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSchematicContainer->KloadContainerXMLFromDataBuffer: No data.");
        return false;
    }

    // A buffer beyond what a text can hold is reported as one that does not parse. The bytes
    // come from outside (a device or a design file), so they go through the outside reader.
    const bool fits = size <= (size_t) std::numeric_limits<int>::max();
    juce::String parseError;
    const auto root = KUtility::KparseOutsideXMLText (fits ? juce::String::fromUTF8 (static_cast<const char*> (data), (int) size) : juce::String(),
                                                      &parseError);
    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer->KloadContainerXMLFromDataBuffer: Cannot Parse XML from buffer. Buffer size:"
                                                  + juce::String ((juce::uint64) size) + " *** Error : " + parseError);
        return false;
    }

    return kloadSchematicElementOf (*root, "KSchematicContainer->KloadContainerXMLFromDataBuffer: Node NOT found:");
}

bool KSchematicContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    // The layout code is set before the factory is asked, so the caller gets it even when no
    // editor could be made.
    layoutCode = schematicEditorLayout;
    return kcreateEditorFromFactory (schematicEditorObjectID, parentView, editors);
}

KBaseObject* KSchematicContainer::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    if (child == nullptr || ! KisChild (child))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSchematicContainer->KcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    // A child is edited in the editor of the whole schematic.
    juce::OwnedArray<KBaseObject> editors;
    if (! kcreateEditorFromFactory (schematicEditorObjectID, parentView, editors))
        return nullptr;

    // Takes the editor out of the array without deleting it, so ownership passes to the caller.
    // Any other editor in the array is deleted with it on return.
    return editors.removeAndReturn (0);
}

bool KSchematicContainer::KacceptsContainerMask (int mask)
{
    return (mask & schematicContainerMask) != 0;
}

// Tells whether a child may be part of this schematic. Anything that is no DSP module is held only
// if it is a KAWDSPModuleComponent; a DSP module needs a definition and, if it cannot be removed,
// one that supports the device's processor.
bool KSchematicContainer::KholdsChild (KBaseObject& child)
{
    auto* module = dynamic_cast<KDSPModuleComponent*> (&child);
    if (module == nullptr)
        return dynamic_cast<KAWDSPModuleComponent*> (&child) != nullptr;

    // A module without its definition is never counted by the compile, whose sequence then
    // refuses every save.
    const auto* definition = module->KgetDSPModuleDefinition();
    if (definition == nullptr)
        return false;

    // The processor is checked for fixed modules only. A removable one is held even where its
    // definition does not support the processor.
    if (module->KisRemovable())
        return true;

    auto* device = dynamic_cast<KBaseDevice*> (KgetParent());
    const auto processor = device != nullptr ? device->KgetProcessorName() : juce::String();
    // Without a parent device, or with one that names no processor, there is nothing to compare
    // with, and the module is held.
    return processor.isEmpty() || definition->KisProcessorSupported (processor);
}

// Finds system components by their fixed IDs although they are no children. Real children are
// asked first, so a child with the same ID would hide the system component. An empty slot gives
// null, just as an unknown ID does.
KBaseObject* KSchematicContainer::KgetChildByID (juce::uint16 id)
{
    if (auto* child = KBaseContainer::KgetChildByID (id))
        return child;

    switch (id)
    {
        case kCPUComponentID:           return cpuComponent.get();
        case kHardwareComponentID:      return hardwareComponent.get();
        case kSystemComponentID:        return systemComponent.get();
        case kSecondSystemComponentID:  return secondSystemComponent.get();
        default:                        return nullptr;
    }
}

juce::String KSchematicContainer::KgetChildNameByID (juce::uint16 id)
{
    // Asks the base class and not the override above, which would find system components too; the
    // base class could not name those, since they are not in its child list.
    if (KBaseContainer::KgetChildByID (id) != nullptr)
        return KBaseContainer::KgetChildNameByID (id);

    // Only a system component that is a compilable module gives its name here. One of another
    // class, an empty slot and an unknown ID all give an empty text.
    if (auto* module = dynamic_cast<KDSPCompilableComponent*> (KgetChildByID (id)))
        return module->KgetName();

    return {};
}

void KSchematicContainer::KaddChild (KBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* module = dynamic_cast<KDSPModuleComponent*> (child);
    // The type is set before the module joins, so it is in place for everything that the adding
    // sets off and for the cost worked out at the end.
    if (module != nullptr)
        module->KsetDSPType (dspType);

    // The document's own fit could shrink the page under the user's modules.
    KUndoableContainer::KaddChild (child);
    // The content size takes in the new child only once it has been added, so growing has to come
    // after the base call.
    kgrowToContent();

    // The schematic starts listening after the module is in, so changes during the adding do not
    // come back through KmoduleChangedHandler. The cost is worked out once, explicitly, in the
    // last step.
    if (module != nullptr)
        module->KaddModuleListener (this);

    kmoduleCostChanged (child);
}

void KSchematicContainer::KremoveChild (KBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (child == nullptr || ! KisChild (child))
    {
        KUndoableContainer::KremoveChild (child); // refuses it, with its log line
        return;
    }

    // Null for a child that is no DSP module. Such a child has no listener to take off, and its
    // removal leaves the third-party control entries alone.
    auto* module = dynamic_cast<KDSPModuleComponent*> (child);
    if (module != nullptr)
    {
        // Every entry of the module goes; the device puts in its own component ID on the way up.
        KremoveDeviceThirdPartyControl (-1, 0, module->KgetComponentID());
        // Listening ends while the module is still a child. After the base call below, the pointer
        // is not used again, so nothing here depends on the module outliving its removal.
        module->KremoveModuleListener (this);
    }

    KUndoableContainer::KremoveChild (child);
    // The page keeps at least its present size, so removing the outermost module does not shrink
    // it.
    kgrowToContent();
    usageOutOfDate = true;
}

//==============================================================================
bool KSchematicContainer::kisRoleClass (SystemRole role, const KBaseObject& made)
{
    // The hardware module is a module with the hardware's preset values, which a system
    // component's class would neither read nor save; the other roles take either kind.
    const bool module = dynamic_cast<const KDSPCompilableComponent*> (&made) != nullptr;
    if (role == SystemRole::hardware)
        return module;
    return module || dynamic_cast<const KSystemComponent*> (&made) != nullptr;
}

// Reads the COMPONENT elements inside one role's element into that role's slot. An element without
// a COMPONENT counts as read and leaves the slot untouched. With two of them, the first may create
// the component and the second is then read over it.
bool KSchematicContainer::kloadSystemComponent (const juce::XmlElement& element, SystemRole role)
{
    for (auto* componentElement : element.getChildIterator())
    {
        if (! componentElement->getTagName().equalsIgnoreCase (KProjectXml::COMPONENT))
            continue;

        // A system module is made by the schematic's set-up, or by the element's DEF_ID when
        // the schematic has none yet: then of a system module's class (the processor's CPU,
        // hardware and system), and either way only one that saves back as a COMPONENT, the one
        // element the schematic reads here.
        auto& slot = kroleSlot (role);
        if (slot == nullptr)
        {
            int objectID = kNoObjectID;
            // With an empty slot the element is the only source for the class, so one that does
            // not name it cannot be loaded and the whole load fails.
            if (KObjectXml::KreadElementClass (*componentElement, objectID) != KObjectXml::KElementClass::named)
                return false;

            KObjectXml::KElementObjectSteps steps;
            // Checks the class of the made object against the role, so that, for example, a plain
            // system component cannot end up in the hardware slot.
            steps.belongs = [role] (KBaseObject& made) { return kisRoleClass (role, made); };
            slot = KObjectXml::KmakeObjectFromElementAs<KComponent> (*componentElement, objectID, this, kSystemModuleLoader, steps);
            if (slot == nullptr)
                return false;
            // The element has been used up in making the object, so it must not go on to the code
            // below, which is for a component that was already there.
            continue;
        }

        // The schematic's own system module reads the element only when the element names its
        // class: another class's values would be dropped, or read as this module's.
        const int slotObjectID = slot->KgetObjectID();
        int objectID = kNoObjectID;
        // Only an element that names a different class is refused here. One that names none passes
        // and is read by the component in the slot.
        if (KObjectXml::KreadElementClass (*componentElement, objectID) == KObjectXml::KElementClass::named && objectID != slotObjectID)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (kSystemModuleLoader) + ": Element "
                                                      + KRefusedObjectScope::KdescribeElement (*componentElement) + " holds object ID "
                                                      + juce::String (objectID) + " where the processor's module is object ID "
                                                      + juce::String (slotObjectID) + ". Load refused");
            KRefusedObjectScope::Knote (*componentElement);
            return false;
        }

        // Reading alone is not enough: the component must also save back as this element with the
        // same object ID, or the load is refused.
        if (! slot->KloadXML (*componentElement) || ! KObjectXml::KsavesBackAs (*slot, *componentElement, slotObjectID, kSystemModuleLoader))
            return false;
    }

    return true;
}

// The base class goes first, so the modules exist by the time the cards among them are linked to
// the system components. A false return can come after part of the element has been read, and
// nothing is rolled back here, so the caller must not go on using the schematic as if it were
// loaded.
bool KSchematicContainer::KloadXML (const juce::XmlElement& element)
{
    if (! KDocumentContainer::KloadXML (element))
        return false;

    struct SystemElement { const char* tag; SystemRole role; const char* failure; };
    static const SystemElement systemElements[] = {
        { KProjectXml::CPU_COMP, SystemRole::cpu, "KSchematicContainer::KloadXML: Error loading in cpu module." },
        { KProjectXml::HW_COMP, SystemRole::hardware, "KSchematicContainer::KloadXML: Error loading in hardward module." },
        { KProjectXml::SYS_COMP, SystemRole::system, "KSchematicContainer::KloadXML: Error loading in system module." },
        { KProjectXml::SYS_COMP_CORE2, SystemRole::secondSystem, "KSchematicContainer::KloadXML: Error loading in system module core2." },
    };

    // Every element of a role is read in turn into its system module, each over the one
    // before: the last wins, and the open names the ones it replaced.
    const juce::XmlElement* lastOfRole[std::size (systemElements)] = {};
    // With two SYS_COMP elements, the first is read and remembered. The second puts the first on
    // record as replaced and is then read into the same slot.
    for (auto* childElement : element.getChildIterator())
    {
        for (size_t i = 0; i < std::size (systemElements); ++i)
        {
            const auto& system = systemElements[i];
            if (! childElement->getTagName().equalsIgnoreCase (system.tag))
                continue;

            if (lastOfRole[i] != nullptr)
                KReadRecord::KnoteReplaced (*lastOfRole[i]);
            lastOfRole[i] = childElement;
            if (! kloadSystemComponent (*childElement, system.role))
            {
                KUtility::KwriteLog (K_LOG_ERROR, system.failure);
                return false;
            }
        }

        // Done after each child element, as any of them may just have filled a slot. After the
        // last one, the cards hold the final pointers.
        klinkCardModules();
    }

    return true;
}

bool KSchematicContainer::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KDocumentContainer::KloadXMLAttribute (element))
        return false;

    // Checked: a wrapped or malformed number would pick another family or rate.
    dspType = KUtility::KreadIntAttribute<int> (element, KProjectXml::DSP_TYPE, 0);
    // A file without a core count is taken as a schematic for one core.
    coreCount = KUtility::KreadIntAttribute<juce::uint32> (element, KProjectXml::NUM_DSP_CORE, 1);
    samplingRate = KUtility::KreadIntAttribute<int> (element, KProjectXml::SAMPLING_RATE, 0, 0, kMaxSamplingRateCode);

    // A missing attribute reads as an empty list, which leaves the figures already held as they
    // are. The same goes for the memory lists below.
    schematicReadCoreList (element.getStringAttribute (KProjectXml::MIPS),
                           [this] (int core, double figure) { mipsUsage[(size_t) core] = figure; });

    for (int kind = 0; kind < kNumMemoryKinds; ++kind)
        schematicReadCoreList (element.getStringAttribute (schematicMemoryAttribute (kind)),
                               [this, kind] (int core, double figure) { memoryUsage[(size_t) core][(size_t) kind] = figure; });

    // A figure of -1 stands for "none". Saving and the property list test for 0 or more, so a file
    // without this attribute is saved without it again.
    phantomFigure = element.getDoubleAttribute (KProjectXml::PHANTOM, -1.0);
    audioIOBuffers = KUtility::KreadCountAttribute (element, KProjectXml::AUDIO_IO_BUFFER, 0);
    logicIOBuffers = KUtility::KreadCountAttribute (element, KProjectXml::LOGIC_IO_BUFFER, 0);
    return true;
}

bool KSchematicContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    const std::pair<const char*, KComponent*> systemElements[] = {
        { KProjectXml::CPU_COMP, cpuComponent.get() },
        { KProjectXml::HW_COMP, hardwareComponent.get() },
        { KProjectXml::SYS_COMP, systemComponent.get() },
        { KProjectXml::SYS_COMP_CORE2, secondSystemComponent.get() },
    };

    // The schematic's start tag is completed by the base class, which writes attributes into it.
    // The elements around the system components have no attributes, so the lambda for each writes
    // the ">" itself before the component. The first write that fails ends the save with false.
    return KProjectXml::KwriteElement (stream, KProjectXml::SCHEMATIC, [&]
    {
        if (! KDocumentContainer::KsaveXML (stream, a, b, c))
            return false;

        // The system components are no children: they follow them, each in its own element.
        for (const auto& [tag, component] : systemElements)
            if (component != nullptr
                && ! KProjectXml::KwriteElement (stream, tag, [&, comp = component]
                       { return KUtility::KwriteStringToStream (stream, ">") && comp->KsaveXML (stream, a, b, c); }))
                return false;

        return true;
    });
}

bool KSchematicContainer::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KDocumentContainer::KsaveXMLAttribute (stream, b, c))
        return false;

    // The saved figures must be current.
    KcalculateResourceUsage (false, audioIOBuffers, logicIOBuffers);

    // The core count is written as it is, but the lists stop at the last core with a figure: a
    // count of 4 is saved as 4, next to lists of two numbers.
    if (! (kwriteAttribute (stream, KProjectXml::DSP_TYPE, juce::String (dspType))
           && kwriteAttribute (stream, KProjectXml::NUM_DSP_CORE, juce::String (coreCount))
           && kwriteAttribute (stream, KProjectXml::SAMPLING_RATE, juce::String (samplingRate))
           && kwriteAttribute (stream, KProjectXml::MIPS, schematicCoreList (coreCount, [this] (int core) { return mipsUsage[(size_t) core]; }))))
        return false;

    for (int kind = 0; kind < kNumMemoryKinds; ++kind)
        if (! kwriteAttribute (stream, schematicMemoryAttribute (kind).toRawUTF8(),
                               schematicCoreList (coreCount, [this, kind] (int core) { return memoryUsage[(size_t) core][(size_t) kind]; })))
            return false;

    if (! (kwriteAttribute (stream, KProjectXml::AUDIO_IO_BUFFER, juce::String (audioIOBuffers))
           && kwriteAttribute (stream, KProjectXml::LOGIC_IO_BUFFER, juce::String (logicIOBuffers))))
        return false;

    // Left out when there is no figure, so that the next load falls back to its default of -1.
    if (phantomFigure >= 0.0 && ! kwriteAttribute (stream, KProjectXml::PHANTOM, KUtility::KconvertVarToText (phantomFigure, K_VALUE_TYPE_DOUBLE)))
        return false;

    // The marker gets its filler text here, not a hash worked out from the content.
    return kwriteAttribute (stream, KProjectXml::MODEL, KProjectXml::MODEL_GENERIC)
        && kwriteAttribute (stream, KUtility::kFileHashMarker, KUtility::kFileHashFiller);
}

bool KSchematicContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KDocumentContainer::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // Brings the figures up to date before they are shown. When nothing has changed since the last
    // calculation, this returns at once.
    KcalculateResourceUsage (false, audioIOBuffers, logicIOBuffers);

    // The values can be edited only if both flags are set and the schematic itself is editable.
    const bool readOnly = ! (editFlag && editableFlag && KisEditable());

    for (int core = 0; core < schematicFigureCores (coreCount); ++core)
    {
        list.KsetProperty (schematicPropertyFirstMIPS + core, readOnly, mipsUsage[(size_t) core]);
        for (int kind = 0; kind < kNumMemoryKinds; ++kind)
            list.KsetProperty (schematicPropertyFirstMemory + 2 * kind + core, readOnly, memoryUsage[(size_t) core][(size_t) kind]);
    }

    if (phantomFigure >= 0.0)
        list.KsetProperty (schematicPropertyPhantom, readOnly, phantomFigure);

    // Without a list of supported rates there is nothing to choose from, and the property is not
    // offered at all.
    if (! supportedRates.isEmpty())
    {
        juce::StringArray texts;
        juce::Array<int> values;
        for (int code : supportedRates)
        {
            texts.add (KgetSamplingRateName (code));
            // Choices are numbered one above the rate code, so code 0 is choice 1.
            // KsetPropertyData takes the one off again, and the two have to stay in step.
            values.add (code + 1);
        }

        list.KmergeChoices (schematicPropertySamplingRate, texts, values);
        list.KsetProperty (schematicPropertySamplingRate, readOnly, samplingRate + 1);
    }

    // Only this DSP type takes in the card properties of its parent device; KsetPropertyData uses
    // the same condition to send changes back to it.
    if (dspType == 1)
        if (auto* device = dynamic_cast<KCardConnectivityComponent*> (KgetParent()))
            device->KgetCardPropertyData (list, editFlag, editableFlag);

    return true;
}

bool KSchematicContainer::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KDocumentContainer::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber == schematicPropertySamplingRate)
    {
        const int code = (int) value - 1;
        // Choosing the present rate again returns false, the same answer as for an unknown
        // property, and does not mark the schematic as modified.
        if (code == samplingRate)
            return false;

        samplingRate = code;
        // The flag has to be set before the call, or KcalculateResourceUsage would return without
        // doing anything. Module costs are recomputed as well, because they depend on the rate.
        usageOutOfDate = true;
        KcalculateResourceUsage (true, audioIOBuffers, logicIOBuffers);
        KsetModifiedAndNotifyParent (true);
        return true;
    }

    auto* device = dspType == 1 ? dynamic_cast<KCardConnectivityComponent*> (KgetParent()) : nullptr;
    if (device == nullptr || ! device->KsetCardPropertyData (propertyNumber, value))
        return false;

    KsetModifiedAndNotifyParent (true);
    return true;
}

bool KSchematicContainer::KsetModifiedWithChildren (bool flag)
{
    KsetModified (flag);
    KsetChildrenModified (flag);

    // The system components are not in the child list, so the call above does not reach them.
    // Without this loop they would keep their old flag after a save.
    for (auto* component : kgetSystemComponents())
        component->KsetModifiedWithChildren (flag);

    return true;
}

//==============================================================================
bool KSchematicContainer::KloadSchematicXML (const juce::String& path)
{
    // The test for an absolute path comes before a juce::File is made from the text, as that class
    // expects absolute paths. The tests stop at the first one that applies.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSchematicContainer::KloadSchematicXML: Schematic file does not exists!");
        return false;
    }

    const auto root = KUtility::KparseOutsideXMLFile (juce::File (path));
    const auto* element = root != nullptr ? schematicFindSchematicChild (*root) : nullptr;
    // A file that does not parse and one that parses but holds no schematic element end here
    // alike, with the same log line.
    if (element == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSchematicContainer::KloadSchematicXML: Schematic Node not found, Invalid XML file!");
        return false;
    }

    return KloadXML (*element);
}

bool KSchematicContainer::KsaveSchematicXML (const juce::String& path, int saveFlag)
{
    const auto writeSchematic = [this, saveFlag] (juce::OutputStream& stream) { return KsaveXML (stream, saveFlag, 0, 0); };

    // A target in a missing folder fails as a target that cannot be replaced: no folder is
    // made for it.
    const auto result = ! juce::File::isAbsolutePath (path) ? K_SAVE_TEMPORARY_FILE_FAILED
                      : ! juce::File (path).getParentDirectory().isDirectory() || juce::File (path).isDirectory() ? K_SAVE_MOVE_FAILED
                      : KUtility::KsaveEnvelopedXMLFile (juce::File (path), KProjectXml::kSchematicFileName, K_XML_TYPE_SCHEMATIC, writeSchematic);

    if (result != K_SAVE_OK)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, KProjectXml::KgetSchematicSaveFailure ("KSchematicContainer::KsaveSchematicXML: ", result));
        return false;
    }

    // The modified flags are cleared only after a successful save. After a failed one, the
    // schematic still counts as changed.
    KsetModifiedWithChildren (false);
    return true;
}

//==============================================================================
void KSchematicContainer::KsetDSPResourceLimits (juce::uint32 newMaxMIPS, const MemoryLimits& newMaxMemory, juce::uint32 newMaxAudioIO,
                                                 juce::uint32 newMaxNetworkIO, const juce::Array<int>& rates)
{
    maxMIPS = newMaxMIPS;
    maxMemory = newMaxMemory;
    maxAudioIO = newMaxAudioIO;
    maxNetworkIO = newMaxNetworkIO;
    supportedRates = rates;

    // A rate the new limits do not support is replaced by the first supported one: with rates 2
    // and 3, a schematic at 1 moves to 2. An empty list says nothing about rates, so the present
    // one stays.
    if (! rates.isEmpty() && ! rates.contains (samplingRate))
        samplingRate = rates.getFirst();

    // New limits change what each figure is measured against, so the figures are marked first and
    // then calculated at once, with the module costs recomputed.
    usageOutOfDate = true;
    KcalculateResourceUsage (true, 0, 0);
}

// Forces a full calculation even if nothing was marked as changed, using the input and output
// buffer counts the schematic holds.
void KSchematicContainer::KinvalidateResourceUsage()
{
    usageOutOfDate = true;
    KcalculateResourceUsage (true, audioIOBuffers, logicIOBuffers);
}

// Runs one step of the usage calculation on a copy of the schematic's state. The calculator sees
// only this copy, so a member it needs has to be filled in here, and one it changes has to be
// copied back below.
void KSchematicContainer::kwithResourceUsage (const std::function<void (KSchematicResourceUsage&)>& step)
{
    KSchematicResources resources;
    resources.family = dspType;
    resources.coreCount = coreCount;
    resources.mipsPerCore = maxMIPS;
    resources.memoryLimits = maxMemory;
    resources.maxAudioIO = maxAudioIO;
    resources.maxNetworkIO = maxNetworkIO;
    resources.samplingRate = (juce::uint32) samplingRate;
    resources.outOfDate = usageOutOfDate;
    resources.mipsFigures = mipsUsage;
    resources.memoryFigures = memoryUsage;

    KSchematicResourceUsage usage (resources);
    step (usage);

    // Only the figures and the flag come back; other changes to the copy are dropped. Whatever was
    // written to these three members while the step ran is overwritten here, so a step must not
    // start another calculation or rely on marking the schematic out of date.
    mipsUsage = resources.mipsFigures;
    memoryUsage = resources.memoryFigures;
    usageOutOfDate = resources.outOfDate;
}

juce::Array<KDSPCompilableComponent*> KSchematicContainer::kgetCompilableChildren() const
{
    juce::Array<KDSPCompilableComponent*> modules;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KDSPCompilableComponent*> (KgetChild (i)))
            modules.add (module);

    return modules;
}

// Searches the compilable children only; the system components take no part. The modules are
// copied one by one because a JUCE array of derived pointers does not convert to an array of base
// pointers.
std::vector<KCompilableLoops::KLoop> KSchematicContainer::KfindFeedbackLoops() const
{
    juce::Array<KCompilableComponent*> modules;
    for (auto* module : kgetCompilableChildren())
        modules.add (module);
    return KCompilableLoops::KfindLoops (modules);
}

// Gives the name of the parent as the place of a loop, or an empty text when there is no parent
// with a name.
juce::String KSchematicContainer::KgetFeedbackLoopPlace() const
{
    const auto* device = dynamic_cast<const KNamedComponent*> (KgetParent());
    return device != nullptr ? device->KgetName() : juce::String();
}

void KSchematicContainer::KcalculateResourceUsage (bool recomputeModuleCosts, int audio, int logic, juce::uint32* totalMIPS,
                                                   juce::uint32* totalMemory)
{
    // With current figures nothing is calculated and the totals are not written, so a caller that
    // passes totalMIPS or totalMemory has to set starting values first.
    if (! usageOutOfDate)
        return;

    KSchematicResources::MemoryCounts memory {};
    kwithResourceUsage ([&] (KSchematicResourceUsage& usage)
                        { usage.KcalculateResourceUsage (kgetCompilableChildren(), recomputeModuleCosts, audio, logic, totalMIPS, &memory); });

    // The target must have room for one number per memory kind, as all of them are copied.
    if (totalMemory != nullptr)
        std::copy (memory.begin(), memory.end(), totalMemory);
}

void KSchematicContainer::kassignModulesToCores (int audio, int logic, const juce::Array<KDSPCompilableComponent*>& sequence,
                                                 bool* overflow, juce::String* report)
{
    // Like KcalculateResourceUsage, this does nothing while the figures are current, and overflow
    // and report then keep what the caller put in them.
    if (! usageOutOfDate)
        return;

    bool overflowed = false;
    juce::String text;
    kwithResourceUsage ([&] (KSchematicResourceUsage& usage)
                        { usage.KassignModulesToCores (kgetCompilableChildren(), audio, logic, sequence, overflowed, text); });

    if (overflow != nullptr)
        *overflow = overflowed;

    if (report != nullptr)
        *report = text;
}

// Unlike the two calculations above, this does not look at the out-of-date flag, so it gives a
// cost at any time. Either target may be null; the one for memory needs room for every memory
// kind.
void KSchematicContainer::kgetModuleCost (KDSPCompilableComponent& module, bool recompute, juce::uint32* mips, juce::uint32* memory,
                                          const KCoreWorkingSets& sets)
{
    juce::uint32 moduleMIPS = 0;
    KSchematicResources::MemoryCounts moduleMemory {};
    kwithResourceUsage ([&] (KSchematicResourceUsage& usage) { usage.kgetModuleCost (module, recompute, moduleMIPS, moduleMemory, sets); });

    if (mips != nullptr)
        *mips = moduleMIPS;

    if (memory != nullptr)
        std::copy (moduleMemory.begin(), moduleMemory.end(), memory);
}

// The working sets belong to the caller and are changed by this call, so the same object has to be
// passed along from module to module. The limit test that follows only reads them.
void KSchematicContainer::kassignObjectPerCoreLimit (KDSPCompilableComponent& module, KCoreWorkingSets& sets)
{
    kwithResourceUsage ([&] (KSchematicResourceUsage& usage) { usage.kassignObjectPerCoreLimit (module, sets); });
}

bool KSchematicContainer::kisPerCoreLimitReached (KDSPCompilableComponent& module, const KCoreWorkingSets& sets)
{
    bool reached = false;
    kwithResourceUsage ([&] (KSchematicResourceUsage& usage) { reached = usage.kisPerCoreLimitReached (module, sets); });
    return reached;
}

int KSchematicContainer::KgetIOTypeInputCount (int type) const noexcept
{
    // A type outside the table counts as having no points, so callers can pass a number they have
    // not checked.
    return type >= 0 && type < kNumIOPointTypes ? inputCounts[(size_t) type] : 0;
}

int KSchematicContainer::KgetIOTypeOutputCount (int type) const noexcept
{
    return type >= 0 && type < kNumIOPointTypes ? outputCounts[(size_t) type] : 0;
}

double KSchematicContainer::KgetMIPSUsage (int core) const noexcept
{
    return core >= 0 && core < kMaxFigureCores ? mipsUsage[(size_t) core] : 0.0;
}

double KSchematicContainer::KgetMemoryUsage (int core, int kind) const noexcept
{
    // Both indexes are checked before they are cast, since a negative one would turn into a huge
    // unsigned index.
    return core >= 0 && core < kMaxFigureCores && kind >= 0 && kind < kNumMemoryKinds ? memoryUsage[(size_t) core][(size_t) kind] : 0.0;
}

// An index outside the table is ignored without a word. Setting a figure does not touch the
// out-of-date flag, so if the flag is set, the next calculation may replace the figure.
void KSchematicContainer::KsetMIPSUsage (int core, double figure) noexcept
{
    if (core >= 0 && core < kMaxFigureCores)
        mipsUsage[(size_t) core] = figure;
}

void KSchematicContainer::KsetMemoryUsage (int core, int kind, double figure) noexcept
{
    if (core >= 0 && core < kMaxFigureCores && kind >= 0 && kind < kNumMemoryKinds)
        memoryUsage[(size_t) core][(size_t) kind] = figure;
}

// Collects the modules for validation, in child order. This goes by another class than
// kgetCompilableChildren, so the two lists need not be the same.
juce::Array<KDSPModuleComponent*> KSchematicContainer::kgetDSPModuleChildren() const
{
    juce::Array<KDSPModuleComponent*> modules;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KDSPModuleComponent*> (KgetChild (i)))
            modules.add (module);
    return modules;
}

bool KSchematicContainer::KvalidateDSPModules (KBaseDevice* device, KBaseDevice*, juce::String* report)
{
    // The validation needs a text to write to, so a caller that wants no report gets one that is
    // thrown away. The second device is not used.
    juce::String discarded;
    return KSchematicValidation::KvalidateDSPModules (kgetDSPModuleChildren(), device, dspType, samplingRate,
                                                      report != nullptr ? *report : discarded);
}

bool KSchematicContainer::KvalidateModulesForDevice (const juce::String& processorName, juce::String& message)
{
    // Checks against a processor given by name, so it needs no device and can be asked about one
    // the schematic does not belong to.
    return KSchematicValidation::KvalidateModulesForProcessor (kgetDSPModuleChildren(), processorName, samplingRate, message);
}

bool KSchematicContainer::KcompileSchematic (KBaseDevice* device, KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset,
                                             KDSPKelvan3rdPartyControlConfig* thirdParty, int* result, juce::String* report)
{
    int discardedResult = 0;
    juce::String discardedReport;
    // The compiler works on this schematic directly and takes the result and report as references,
    // so null pointers are replaced by locals. The netlist, preset and third-party targets are
    // passed on as they are, null included.
    return KSchematicCompiler::KcompileSchematic (*this, device, netlist, preset, thirdParty, result != nullptr ? *result : discardedResult,
                                                  report != nullptr ? *report : discardedReport);
}

bool KSchematicContainer::KcalculateMemoryUsage (KBaseDevice* device, int* result, juce::String* report)
{
    int discardedResult = 0;
    juce::String discardedReport;
    return KSchematicCompiler::KcalculateMemoryUsage (*this, device, result != nullptr ? *result : discardedResult,
                                                      report != nullptr ? *report : discardedReport);
}

juce::String KSchematicContainer::KgetSamplingRateName (int code)
{
    return KUtility::KgetSampleRateName (code);
}

//==============================================================================
void KSchematicContainer::KcurrentValueUpdatedHandler (juce::uint32, bool)
{
}

// Reached through the listener that KaddChild sets up. A module change recomputes that module's
// cost and marks the sums, whereas a mere update of a current value, handled above, does neither.
void KSchematicContainer::KmoduleChangedHandler (KCompilableComponent* module)
{
    kmoduleCostChanged (module);
}

// Lends out three of the four system components; the second system component is not among them.
// Each pointer may be null, and ownership stays with the schematic.
void KSchematicContainer::KgetDeviceSchematicComponents (KComponent*& cpu, KComponent*& system, KComponent*& hardware)
{
    cpu = cpuComponent.get();
    system = systemComponent.get();
    hardware = hardwareComponent.get();
}
