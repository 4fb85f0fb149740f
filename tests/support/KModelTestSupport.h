#pragma once

#include "definitions/KDefinitionLibraryManager.h"
#include "model/KComponent.h"
#include "model/KObjectFactory.h"
#include "model/modules/KModulePreset.h"

#include <memory>
#include <set>

class KConnectivityComponent;
class KLink;

namespace KTest
{
    /** Puts a definition into one library of the process-wide library manager and takes it
        out again; when the last such scope ends, the libraries are cleared. */
    class KScopedDefinition
    {
    public:
        /** A plain record with the ID, NAME and DESC. */
        KScopedDefinition (KDefinitionLibraryMember library, int id, const juce::String& name, const juce::String& description);

        /** A record of any kind, already filled. */
        KScopedDefinition (KDefinitionLibraryMember library, std::unique_ptr<KObjectDefinition> definition);

        ~KScopedDefinition();

        KObjectDefinition* KgetDefinition() const noexcept { return definition; }

    private:
        KDefinitionLibraryMember library;
        KObjectDefinition* definition;
        JUCE_DECLARE_NON_COPYABLE (KScopedDefinition)
    };

    /** Sets the edition and the application name that web pages show, for the life of the
        object; afterwards both are as they were. */
    class KScopedBranding
    {
    public:
        KScopedBranding (int edition, const juce::String& applicationName);
        ~KScopedBranding();

    private:
        int previousEdition;
        juce::String previousName;
        JUCE_DECLARE_NON_COPYABLE (KScopedBranding)
    };

    /** Registers a constructor under a class name of the object ID table for a test; afterwards
        the constructor registered before (the core's own, or an outer scope's) is restored,
        or the name unregistered when it had none. Scopes may nest. */
    class KScopedConstructor
    {
    public:
        KScopedConstructor (const juce::String& className, KObjectConstructor constructor);
        ~KScopedConstructor();

    private:
        juce::String className;
        KObjectConstructor previous;
        JUCE_DECLARE_NON_COPYABLE (KScopedConstructor)
    };

    /** Registers the constructors of the core's classes for a test, as the start-up does; when
        the last such scope ends, every registration is removed again, as the process starts.
        Declare it before any KScopedConstructor that replaces one of the core's classes. */
    class KScopedCoreObjects
    {
    public:
        KScopedCoreObjects();
        ~KScopedCoreObjects();

    private:
        JUCE_DECLARE_NON_COPYABLE (KScopedCoreObjects)
    };

    /** Counts the change messages of one broadcaster as the message loop delivers them. */
    class KChangeCounter : public juce::ChangeListener
    {
    public:
        explicit KChangeCounter (juce::ChangeBroadcaster& source);
        ~KChangeCounter() override;

        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        int count = 0;

    private:
        juce::ChangeBroadcaster& broadcaster;
        JUCE_DECLARE_NON_COPYABLE (KChangeCounter)
    };

    /** The class names the factory builds objects of: every class of the object ID table and
        the two it names itself (Lua-driver devices, the custom button view). */
    std::set<juce::String> KclassNamesTheFactoryBuilds();

    /** Fails the test for every class registered with the factory that no object ID builds. */
    void KexpectEveryRegisteredClassIsBuilt();

    /** Runs the message loop until every message posted before the call has been delivered
        (messages those post in turn may still wait); fails the test when that takes seconds.
        Message thread. */
    void KdeliverMessages();

    /** What the object writes with KsaveXML (1, 0, 0); fails the test when the write fails. */
    juce::String KsavedXML (KBaseObject& object);

    /** Parses an XML text that the test wrote; fails the test when it does not parse. */
    std::unique_ptr<juce::XmlElement> KparseXML (const juce::String& text);

    /** An object made through the factory by its element's DEF_ID, with that parent, and read
        from the element; fails the test when nothing is made or the load does not answer as
        expected. */
    std::unique_ptr<KBaseObject> KloadObject (const juce::String& xml, KBaseObject* parent, bool expectSuccess = true);

    /** A DSP module definition read from its DEFINITION element. */
    std::unique_ptr<KObjectDefinition> KdspModuleDefinition (const char* text);

    /** The definition filled from its DEFINITION element; the text is expected to parse and
        the record to load. */
    std::unique_ptr<KObjectDefinition> KloadDefinition (std::unique_ptr<KObjectDefinition> definition, const juce::String& text);

    /** A first-family device model of that ID and NAME (also its DESC) made by "Kelvan", with
        the further attributes (each with its leading blank), in the device library for the
        life of the object. */
    std::unique_ptr<KScopedDefinition> KscopedPembraModel (int id, const juce::String& name, const juce::String& attributes);

    /** A link from an output of one component to an input of another, made as the editor makes
        it: by the output point, with both component IDs. Null, failing the test, when the
        output point is missing. */
    KLink* KconnectPoints (KConnectivityComponent& source, int outputIndex, KConnectivityComponent& destination, int inputIndex);

    /** Empties the process-wide module-parameter copy buffer and its source fields for the life
        of the scope, then puts back what it held. */
    class KScopedEmptyCopyBuffer
    {
    public:
        KScopedEmptyCopyBuffer();
        ~KScopedEmptyCopyBuffer();

    private:
        KModulePreset savedValues;
        juce::String savedName;
        int savedNumIn = 0, savedNumOut = 0, savedNumAux = 0;
        JUCE_DECLARE_NON_COPYABLE (KScopedEmptyCopyBuffer)
    };

    /** The bytes of a golden file of a folder; fails the test when it cannot be read. */
    juce::String KreadGoldenFile (const char* folder, const char* fileName);

    /** The definitions of the nineteen card modules (65505-65515, 65520-65527) as the DSP
        document has them, shortened: an input card's physical points are outputs, an output
        card's inputs. */
    juce::StringArray KcardModuleDefinitionTexts();
}
