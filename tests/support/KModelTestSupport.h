#pragma once

#include "definitions/KDefinitionLibraryManager.h"
#include "model/KComponent.h"
#include "model/KObjectFactory.h"
#include "model/io/KConnectivityComponent.h"

#include <memory>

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

    /** Runs the message loop long enough to deliver the messages already posted. */
    void KdeliverMessages();

    /** What the object writes with KsaveXML (1, 0, 0); fails the test when the write fails. */
    juce::String KsavedXML (KBaseObject& object);

    /** Parses an XML text that the test wrote; fails the test when it does not parse. */
    std::unique_ptr<juce::XmlElement> KparseXML (const juce::String& text);

    /** A link from an output of the source to an input of the destination, made as the editor
        makes one (both in the same container); null, failing the test, without that output. */
    KLink* KconnectOutputToInput (KConnectivityComponent& source, int output, KConnectivityComponent& destination, int input);

    /** The bytes of a golden file of a folder; fails the test when it cannot be read. */
    juce::String KreadGoldenFile (const char* folder, const char* fileName);
}
