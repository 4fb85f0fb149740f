#pragma once

#include "foundation/KLogger.h"
#include "model/cards/KCardConnectivityComponent.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <memory>
#include <vector>

/** A small world of card-based devices: a handful of IO boards, a few device models built
    from them, a device class that records what it is told, and a project that holds the
    devices so that links can run between them. */
namespace KCardTest
{
    /** Boards the world installs (definition IDs). */
    inline constexpr int kCustomMaster = 600000;  // "CARD_CUSTOM_MASTER": configurable, one Ethernet in-out "Control"
    inline constexpr int kMaster8x8 = 600010;     // "MASTER_8X8": fixed, 8 analog inputs "Line In 1".."Line In 8", 8 analog outputs (no labels)
    inline constexpr int kDante64 = 600011;       // "CARD_DANTE_64": 64 x 64 network audio, 8 to 64 points, mode 0, module 65520
    inline constexpr int kDante32Fast = 600012;   // "CARD_DANTE_32_96K": 32 x 32 network audio, 8 to 32 points, mode 1, module 65521
    inline constexpr int kTwoIn = 600013;         // "CARD_2_IN" "2 Ch Analog In": 2 analog inputs, every mode, module 65510
    inline constexpr int kEightIn = 600014;       // "CARD_8_IN" "8 Ch Analog In": 8 analog inputs, mode 0, module 65511
    inline constexpr int kFourOut = 600015;       // "CARD_4_OUT" "4 Ch Analog Out", SKU "K-4OUT": 4 analog outputs, module 65512
    inline constexpr int kNetLogic = 600016;      // "CARD_NET_LOGIC": 16 x 16 network logic, 4 to 16 points, module 65513
    inline constexpr int kNetControl = 600017;    // "CARD_NET_CONTROL": 8 x 8 network control, 2 to 8 points, module 65514

    /** Device models (definition IDs of the Pembra device library). */
    inline constexpr int kRack = 701000;        // master 8x8; 4 slots of CARD_2_IN, CARD_8_IN, CARD_4_OUT; Dante option (64, 32/96K); analog max 16 in, 8 out
    inline constexpr int kNetworked = 701001;   // master 8x8; built-in Dante (mode 0: 64, mode 1: 32/96K); network logic and control cards
    inline constexpr int kFixedSlots = 701002;  // master 8x8; IOCARD_MAX 30, fixed CARD_2_IN in slots 0 and 23, unknown "NO_SUCH_CARD" in slot 3
    inline constexpr int kGeneric = 701003;     // custom master card
    inline constexpr int kUndefined = 701099;   // no definition at all

    /** A device of the card-based families as far as this layer goes: the hooks are
        recorded, the sample-rate mode is set by the test, and a layout can be made to fail
        at a point type. */
    class Device : public KCardConnectivityComponent
    {
    public:
        juce::int32 KgetSampleRateMode() override { return sampleRateMode; }
        void KslotCardChanged (int slot, int moduleID, int points) override;
        void KdanteCardChanged (int moduleID, int count) override;
        void KnetworkLogicCardChanged (int moduleID, int count) override;
        void KnetworkControlCardChanged (int moduleID, int count) override;
        bool KaddCardIOPoints (KDeviceIOCard* card, juce::int32 cap, int slotNumber, int index, int pointType, int direction,
                               juce::OwnedArray<KIO>& oldPoints, juce::OwnedArray<KIO>& newPoints, int& oldCursor) override;

        /** The component's element inside a COMPONENT element, as a project writes it. */
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

        juce::int32 sampleRateMode = 0;
        int failAtPointType = -1;
        juce::StringArray hooks; ///< "slot <n> <module> <points>", "dante <module> <count>", "logic ...", "control ..."
    };

    /** The project: an undoable container of COMPONENT elements. */
    class Project : public KUndoableContainer
    {
    public:
        Project();
    };

    /** The definitions, the core's classes, a project, an error log and a dialog answerer. */
    class World
    {
        // First, so that everything below is built with the core's classes registered.
        KTest::KScopedCoreObjects coreObjects;

    public:
        World();
        ~World();

        /** A device of that model as the device classes make one: initialised, named, its
            points laid out, added to the project. */
        Device* addDevice (int objectID, const juce::String& name = "Device");

        /** A device of that model made and initialised as the factory does, not in the
            project (the caller owns it) and without points. */
        std::unique_ptr<Device> makeDevice (int objectID);

        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answerer;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        Project project;
    };

    /** "label/type/behaviour/number/card slot" of every point of one side. */
    juce::StringArray layout (const KConnectivityComponent& component, bool inputs);

    /** The object IDs of the points of one side, in order. */
    juce::Array<KIO*> points (const KConnectivityComponent& component, bool inputs);

    /** The text of a golden file of this folder. */
    juce::String readGolden (const char* fileName);
}
