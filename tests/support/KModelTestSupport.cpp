/*
 * Gives model tests scope objects that change process-wide state and put it back, along with
 * helpers that build objects from XML text and run the message loop. The branding, constructor and
 * copy-buffer scopes save the old state when built and write it back when destroyed, so nested
 * ones must end in reverse order. The definition and core-object scopes use shared counters, and
 * the last one to end does the clearing. Loading goes from text to an element, then to the factory
 * by DEF_ID, then to the object's KloadXML. Failed checks are non-fatal, so a helper may return
 * null or an unfilled object after one.
 */
#include "tests/support/KModelTestSupport.h"

#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectIDTable.h"
#include "model/io/KConnectivityComponent.h"
#include "model/modules/KModuleParamCopyBuffer.h"
#include "startup/KCoreObjectRegistration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace KTest
{
    // The old values are read in the initialiser list, before the body overwrites them. An inner
    // scope thus saves what the outer one set and hands it back when it ends.
    KScopedBranding::KScopedBranding (int edition, const juce::String& applicationName)
        : previousEdition (gEditionID.load()), previousName (KUtility::KgetSystemSettings().appName)
    {
        gEditionID = edition;
        KUtility::KgetSystemSettings().appName = applicationName;
    }

    KScopedBranding::~KScopedBranding()
    {
        gEditionID = previousEdition;
        KUtility::KgetSystemSettings().appName = previousName;
    }

    namespace
    {
        // Libraries keep every record they were given until they are cleared; the last scope
        // clears them so that no record outlives the test.
        int liveScopedDefinitions = 0;
        // With two nested scopes this runs 0, 1, 2, 1, 0; the factory is touched only on the first
        // step up and the last step down.
        int liveCoreObjectScopes = 0;
    }

    // The lambda is called in place, so the record is complete before the delegated constructor
    // adds it, and the counting stays in one constructor.
    KScopedDefinition::KScopedDefinition (KDefinitionLibraryMember l, int id, const juce::String& name, const juce::String& description)
        : KScopedDefinition (l, [&]
          {
              auto d = std::make_unique<KObjectDefinition>();
              d->KsetID (id);
              d->KsetName (name);
              d->KsetDescription (description);
              return d;
          }())
    {
    }

    // The record is released because the library is given a raw pointer; this scope keeps only a
    // plain pointer for the removal and does not delete the record itself.
    KScopedDefinition::KScopedDefinition (KDefinitionLibraryMember l, std::unique_ptr<KObjectDefinition> d)
        : library (l), definition (d.release())
    {
        ++liveScopedDefinitions;
        KDefinitionLibraryManager::KgetInstance().KgetLibrary (library).kaddDefinition (definition);
    }

    KScopedDefinition::~KScopedDefinition()
    {
        auto& manager = KDefinitionLibraryManager::KgetInstance();
        manager.KgetLibrary (library).kremoveDefinition (definition);
        // Clearing covers all libraries, so it must wait for the count to reach 0; earlier it
        // would also hit the records of scopes still open.
        if (--liveScopedDefinitions == 0)
            manager.KclearAllLibraries();
    }

    KScopedConstructor::KScopedConstructor (const juce::String& name, KObjectConstructor constructor)
        : className (name), previous (KObjectFactory::KgetConstructor (name))
    {
        KObjectFactory::KregisterConstructor (className, std::move (constructor));
    }

    KScopedConstructor::~KScopedConstructor()
    {
        // Restoring only this name leaves the stand-ins of enclosing scopes in place.
        if (previous)
            KObjectFactory::KregisterConstructor (className, previous);
        else
            KObjectFactory::KunregisterConstructor (className);
    }

    KScopedCoreObjects::KScopedCoreObjects()
    {
        if (liveCoreObjectScopes++ == 0)
            KObjectFactory::KregisterCoreObjects();
    }

    KScopedCoreObjects::~KScopedCoreObjects()
    {
        // A KScopedConstructor that outlived this reset would register its saved constructor
        // again, so such scopes must end first. Declaring them later in the same block ensures
        // that.
        if (--liveCoreObjectScopes == 0)
            KObjectFactory::KresetRegistrations();
    }

    // Only a reference is kept, and the destructor uses it to deregister, so the broadcaster must
    // outlive the counter.
    KChangeCounter::KChangeCounter (juce::ChangeBroadcaster& source) : broadcaster (source)
    {
        broadcaster.addChangeListener (this);
    }

    KChangeCounter::~KChangeCounter()
    {
        broadcaster.removeChangeListener (this);
    }

    std::set<juce::String> KclassNamesTheFactoryBuilds()
    {
        // These two names are added by hand before the table's rows; the set keeps a class name
        // once even if several IDs share it.
        std::set<juce::String> names { "KDanteLuaDevice", KObjectFactory::kCustomButtonViewClass };
        for (const auto& row : KObjectIDTable::KgetRows())
            names.insert (row.className);
        return names;
    }

    // The check runs one way: a class in the table that has no registered constructor is not
    // reported.
    void KexpectEveryRegisteredClassIsBuilt()
    {
        const auto known = KclassNamesTheFactoryBuilds();
        for (const auto& name : KObjectFactory::KgetRegisteredClassNames())
            EXPECT_EQ (1u, known.count (name)) << name << " is registered, but no object ID builds it";
    }

    void KdeliverMessages()
    {
        // The queue delivers in the order of posting: once this marker has arrived, every
        // message posted before it has been delivered. Shared, so that a marker arriving
        // after a failed wait writes into live memory.
        auto arrived = std::make_shared<std::atomic<bool>> (false);
        // A refused post means the marker can never arrive, so the wait is given up here instead
        // of running to the deadline.
        if (! juce::MessageManager::callAsync ([arrived] { arrived->store (true); }))
        {
            ADD_FAILURE() << "the message queue takes no messages";
            return;
        }

        // Only a lost message waits this long; a loaded machine under the sanitizers still
        // delivers within milliseconds.
        constexpr double deliveryLimitMs = 10000.0;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + deliveryLimitMs;

        while (! arrived->load())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
            {
                ADD_FAILURE() << "the messages posted before were not delivered within " << deliveryLimitMs << " ms";
                return;
            }
            // Dispatches for about a millisecond at a time, so that the marker and the deadline
            // are checked again between slices.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    juce::String KsavedXML (KBaseObject& object)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (object.KsaveXML (out, 1, 0, 0));
        return out.toString();
    }

    std::unique_ptr<juce::XmlElement> KparseXML (const juce::String& text)
    {
        auto element = juce::parseXML (text);
        EXPECT_NE (nullptr, element) << text;
        return element;
    }

    std::unique_ptr<KBaseObject> KloadObject (const juce::String& xml, KBaseObject* parent, bool expectSuccess)
    {
        auto element = KparseXML (xml);
        if (element == nullptr)
            return nullptr;

        // A missing DEF_ID reads as 0. The caller owns the result through the unique_ptr, even
        // when a parent was passed.
        std::unique_ptr<KBaseObject> object (KBaseObject::KcreateObject (element->getIntAttribute ("DEF_ID"), parent, nullptr));
        EXPECT_NE (nullptr, object) << xml;
        if (object != nullptr)
        {
            // With expectSuccess false the load must be refused for the test to pass; the object
            // is returned either way, so a test can look at its state after a refusal.
            EXPECT_EQ (expectSuccess, object->KloadXML (*element)) << xml;
        }
        return object;
    }

    std::unique_ptr<KObjectDefinition> KdspModuleDefinition (const char* text)
    {
        return KloadDefinition (std::make_unique<KDSPModuleDefinition>(), text);
    }

    // When the text does not parse, the definition comes back unfilled rather than as null;
    // KloadXML reports success with a non-zero value.
    std::unique_ptr<KObjectDefinition> KloadDefinition (std::unique_ptr<KObjectDefinition> definition, const juce::String& text)
    {
        auto element = juce::parseXML (text);
        EXPECT_NE (nullptr, element) << text;
        if (element != nullptr)
        {
            EXPECT_NE (0, definition->KloadXML (element.get())) << text;
        }
        return definition;
    }

    // The name and attributes go into the text unescaped, so they must already be valid inside
    // XML. The attributes follow the closing quote of MANUFACTURER directly, hence their leading
    // blank.
    std::unique_ptr<KScopedDefinition> KscopedPembraModel (int id, const juce::String& name, const juce::String& attributes)
    {
        return std::make_unique<KScopedDefinition> (
            K_LIBRARY_PEMBRA_DEVICE,
            KloadDefinition (std::make_unique<KPembraDeviceDefinition>(),
                             "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"" + name
                                 + "\" MANUFACTURER=\"Kelvan\"" + attributes + "/>"));
    }

    KLink* KconnectPoints (KConnectivityComponent& source, int outputIndex, KConnectivityComponent& destination, int inputIndex)
    {
        auto* point = source.KgetOutputPoint (outputIndex);
        EXPECT_NE (nullptr, point);
        if (point == nullptr)
            return nullptr;

        // The qualified calls use KBaseObject's own KgetComponentID, whatever a derived class
        // declares under that name. The input index is passed on without a check here.
        return point->KcreateNewOutputLink (source.KBaseObject::KgetComponentID(), outputIndex,
                                            destination.KBaseObject::KgetComponentID(), inputIndex);
    }

    KScopedEmptyCopyBuffer::KScopedEmptyCopyBuffer()
    {
        auto& buffer = KModuleParamCopyBuffer::KgetInstance();
        // KcopyPreset fills the object it is called on, so the values and source fields must be
        // saved before KclearAll empties the buffer.
        savedValues.KcopyPreset (buffer);
        savedName = buffer.KgetSourceDefinitionName();
        savedNumIn = buffer.KgetSourceNumIn();
        savedNumOut = buffer.KgetSourceNumOut();
        savedNumAux = buffer.KgetSourceNumAux();

        buffer.KclearAll();
        buffer.KsetSource ({}, 0, 0, 0);
    }

    KScopedEmptyCopyBuffer::~KScopedEmptyCopyBuffer()
    {
        auto& buffer = KModuleParamCopyBuffer::KgetInstance();
        buffer.KcopyPreset (savedValues);
        buffer.KsetSource (savedName, savedNumIn, savedNumOut, savedNumAux);
    }

    // The bytes are read without converting line endings, so a comparison sees them as stored. An
    // unreadable file gives an empty string after the failure.
    juce::String KreadGoldenFile (const char* folder, const char* fileName)
    {
        const auto file = juce::File (folder).getChildFile (fileName);
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes.toString();
    }

    juce::StringArray KcardModuleDefinitionTexts()
    {
        // The input flag picks both the signal attribute and the direction of the points. Row
        // 65505 (false, 15) gives IS_SIGNAL_OUTPUT and G_1_T_15_IN, while row 65507 (true, 15)
        // gives IS_SIGNAL_SOURCE and G_1_T_15_OUT.
        struct CardRow { int objectID; const char* name; bool input; int physicalType; };
        static const CardRow rows[] = {
            { 65505, "RCardOu0", false, 15 }, { 65506, "SerOut_0", false, 15 }, { 65507, "SerIn__0", true, 15 },
            { 65508, "NC_CdOu0", false, 16 }, { 65509, "NC_CdIn0", true, 16 }, { 65510, "NL_CdOu0", false, 15 },
            { 65511, "NL_CdIn0", true, 15 },  { 65512, "USB_COu0", false, 14 }, { 65513, "USB_CIn0", true, 14 },
            { 65514, "AES_COu0", false, 14 }, { 65515, "AES_CIn0", true, 14 },  { 65520, "LTCardO0", false, 15 },
            { 65521, "CCardIn0", true, 16 },  { 65522, "LCardOu0", false, 15 }, { 65523, "LCardIn0", true, 15 },
            { 65524, "DCardOu0", false, 14 }, { 65525, "DCardIn0", true, 14 },  { 65526, "ACardOu0", false, 14 },
            { 65527, "ACardIn0", true, 14 },
        };

        juce::StringArray texts;
        for (const auto& row : rows)
            texts.add ("<DEFINITION ID=\"" + juce::String (row.objectID) + "\" NAME=\"" + row.name + "\" DRAG_TYPE=\"KelvanDSPTreeItem\" "
                       + (row.input ? "IS_SIGNAL_SOURCE" : "IS_SIGNAL_OUTPUT") + "=\"TRUE\"><IO G_1_T_" + juce::String (row.physicalType)
                       + (row.input ? "_OUT" : "_IN") + "=\"1\"/></DEFINITION>");
        return texts;
    }
}
