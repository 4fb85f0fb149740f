#pragma once

#include "definitions/KDefinitionLibraryManager.h"
#include "foundation/KLogger.h"
#include "model/io/KIO.h"
#include "model/io/KIOListener.h"
#include "model/io/KLink.h"
#include "model/io/KModuleConnectivityComponent.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <memory>
#include <vector>

/** A small schematic world for the IO point, link and connectivity tests: point and link
    kinds that write their own elements (as the real kinds do), a module class laid out by
    connectivity definitions, and an undoable schematic that holds the modules. */
namespace KIOTest
{
    /** Definitions the world installs, by object ID (all of them are module rows). */
    inline constexpr int kExampleModule = 1;     // fixed logic input "Mute"; per input an audio input "In" and output "Out"
    inline constexpr int kPassThrough = 2;       // per input one audio input "In" and one audio output "Out"; labels propagate
    inline constexpr int kNoPropagation = 5;     // as kPassThrough, SUPPORT_PROPAGATE="FALSE"
    inline constexpr int kInOutModule = 6;       // two fixed audio in-out points, one fixed audio output
    inline constexpr int kHugeModule = 7;        // 300 audio inputs per input
    inline constexpr int kChannelModule = 8;     // fixed logic input and output; per input an audio input and output; 1..4 inputs

    /** A point kind as the real kinds are: its type set after the point's initialisation, its
        element named by its prefix and behaviour, its links read from "<prefix>_LNK". */
    class TestKindIO : public KIO
    {
    public:
        explicit TestKindIO (int type) : kindType (type) {}

        void KobjectInitialize() override;
        bool KloadXML (const juce::XmlElement& element) override;
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;
        int KgetLinkObjectID() override { return KIOPointTypes::KgetLinkObjectID (kindType); }
        juce::String KgetElementName() const override { return KIOPointTypes::KgetPointElementName (kindType, KgetBehaviour()); }
        int KgetKindPointType() const override { return kindType; }

        using KIO::KsetPointType;

    private:
        int kindType;
    };

    /** A link kind: the link's attributes inside its own "<prefix>_LNK" element. */
    class TestKindLink : public KLink
    {
    public:
        explicit TestKindLink (int type) : kindType (type) {}

        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;
        juce::String KgetElementName() const override { return KIOPointTypes::KgetLinkElementName (kindType); }

    private:
        int kindType;
    };

    /** A schematic module: DSP element names, written as a COMPONENT element. A refusing
        module turns every label down with a message. */
    class TestModule : public KModuleConnectivityComponent
    {
    public:
        void KobjectInitialize() override;
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;
        bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;

        void makeUserDefined() { KsetUserDefinedPoints (true); }

        /** Empties a place of the input array, as a point the factory could not make does. */
        void emptyInputPlace (int index) { kgetInputArray().set (index, nullptr, true); }

        using KConnectivityComponent::KsetNumIO;

        bool refusesLabels = false;
    };

    /** The schematic: an undoable container of COMPONENT elements. */
    class TestSchematic : public KUndoableContainer
    {
    public:
        TestSchematic();
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;
    };

    /** Records what a point tells its listeners. */
    struct RecordingIOListener : KIOListener
    {
        void KIONewInputAndOutputSourceLinkCreatedHandler (KComponent*, juce::uint16 s, int si, juce::uint16 d, int di) override;
        void KIONewOutputSourceLinkCreatedHandler (KComponent*, juce::uint16 s, int si, juce::uint16 d, int di) override;
        void KIOInputAndOutputSourceLinkDeletedHandler (KComponent*) override { events.add ("in-out deleted"); }
        void KIOOutputSourceLinkDeletedHandler (KComponent*) override { events.add ("output deleted"); }

        juce::StringArray events;
    };

    /** The definitions, kinds and module class installed for one test, with a schematic, a
        log capture and a scripted dialog answerer. */
    class World
    {
    public:
        World();
        ~World();

        /** A module made through the factory as the editor makes one, with its points built
            for numInputs inputs (the definition's first count when -1), added to the
            schematic. */
        TestModule* addModule (int objectID, int numInputs = -1);

        /** Forgets what building the world recorded on the undo stack. */
        void startClean();

        /** A link from output point outputIndex of the source to input point inputIndex of the
            destination, made as the editor makes it. */
        KLink* connect (TestModule* source, int outputIndex, TestModule* destination, int inputIndex);

        juce::Array<int> undoActions() const { return schematic.KgetUndoActions(); }

        /** The component's saved element. */
        static juce::String saved (KBaseObject& object);

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> constructors;
        TestSchematic schematic;
    };

    /** A connectivity definition read from the attributes of its IO element. */
    std::unique_ptr<KObjectDefinition> makeDefinition (int id, const juce::String& ioAttributes);
}
