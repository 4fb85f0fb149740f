/*
 * Checks how the project editor marks the child views that hold a given preset or a 3rd-party
 * control, and what it reports when a project cannot go online. The fakes give fixed answers, so
 * the results depend on how the editor asks and not on a loaded schematic. Each test builds its
 * models first, puts an editor over a container, makes the call and reads back the marks, or the
 * result code and message. The fixture creates the canvas resources before a test makes its views.
 */
#include "compiler/modules/KDSPModuleComponent.h"
#include "devices/KDSPBaseDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "dsp/KUniqueName.h"
#include "project/KProjectContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KDeviceGUIComponent.h"
#include "ui/canvas/KGUIModuleComponents.h"
#include "ui/editors/KProjectEditor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    /** A DSP device whose schematics are said to hold the listed presets and, when asked, 3rd-party
        control entries; everything else answers nothing. */
    class FakeDSPDevice : public KDeviceTest::TestDevice, public KDSPBaseDevice
    {
    public:
        // Inside the initialiser list the parameter hides the member of the same name, so the move
        // takes from the argument and fills the member.
        FakeDSPDevice (std::set<int> presets, bool thirdParty) : presets (std::move (presets)), thirdParty (thirdParty) {}

        // Answers from the set alone, without a range check: a device built with { 0, 1000 } says
        // yes to 1000, and it is left to the editor to turn that number down.
        bool KisPresetExist (juce::uint16 id) override { return presets.count (id) > 0; }
        bool KhasThirdPartyControls() override { return thirdParty; }

        bool KsaveDeviceSchematicXML (const juce::String&) override { return false; }
        bool KloadDeviceSchematicXML (const juce::String&, juce::String&) override { return false; }
        juce::String KgetModuleNameByID (juce::uint16) override { return {}; }
        juce::String KgetModuleParameterName (juce::uint16, int) override { return {}; }
        void KgetModuleParameterRange (juce::uint16, int, double&, double&, int&, int&, juce::String&) override {}
        bool KrecallPreset (bool, juce::uint16) override { return false; }
        bool KsetCurrentValueToPreset (juce::uint16) override { return false; }
        bool KcopyPreset (juce::uint16, juce::uint16) override { return false; }
        bool KremovePreset (juce::uint16) override { return false; }
        bool KisThirdPartyControlNameFree (const juce::String&) override { return true; }
        void KcountThirdPartyControls (int&) override {}
        void KcollectThirdPartyControlNames() override {}
        void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>&) override {}
        void KcollectPresetValues (juce::uint16, KModulePreset::ValueList&) override {}
        // Agrees with KhasThirdPartyControls, so asking for the count or for the flag gives the
        // same picture.
        juce::int32 KgetThirdPartyControlCount() override { return thirdParty ? 1 : 0; }
        bool KaddThirdPartyControl (juce::uint16, juce::int64, const juce::String&) override { return false; }
        bool KremoveThirdPartyControl (juce::uint16, juce::int64) override { return false; }

    private:
        std::set<int> presets;
        bool thirdParty;
    };

    /** A device whose go-online compile fails with its own result code. */
    class FailingDevice : public KDeviceTest::TestDevice
    {
    public:
        bool KcompileDevice (const KDeviceIDTable&, const KDeviceIDTable&, const KDSPTypeTable&, const KProtocolDescriptionTable&,
                             bool&, juce::String&, bool&, juce::uint32&, juce::String& message, juce::uint32& resultCode) override
        {
            // Appending keeps whatever the caller's message held before, which the test relies on
            // to see both parts.
            message << "device refused";
            // Differs from the 2 that the test expects, so it shows which of the two codes reaches
            // the caller.
            resultCode = 7;
            return false;
        }
    };

    class ProjectEditorMembers : public ::testing::Test
    {
    protected:
        // The two members below are built before this body runs, so the resources are created with
        // the core objects already in place.
        ProjectEditorMembers() { KcreateCanvasResources(); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
    };
}

TEST_F (ProjectEditorMembers, PresetAndThirdPartyMarksFollowModulesAndDSPDevicesOnly)
{
    // Modules holding presets 0 and 199, DSP devices whose schematics hold 199 or 0, and a
    // device of another kind whose mark the editor must leave as it is.
    KDSPModuleComponent holds199, holds0, holdsNone;
    holds199.kcreateEmptyPreset (199);
    holds0.kcreateEmptyPreset (0);
    KUniqueName controlNames;
    int deviceCount = 0;
    // Gives holds0 the one entry that makes view 1 expect a 3rd-party mark.
    ASSERT_TRUE (holds0.KinsertThirdPartyControl (0x01020304u, "Gain", controlNames, deviceCount));
    FakeDSPDevice device199 ({ 199 }, true), device0 ({ 0, 1000 }, false);
    KDeviceTest::TestDevice plainDevice;

    // Declared after the models and before the editor: locals are destroyed in reverse, so the
    // editor and its views go first.
    KNamedContainer container;
    KProjectEditor editor (&container);
    // The editor owns its views; the models outlive it.
    std::vector<KGUIComponent*> views;
    const auto add = [&] (std::unique_ptr<KGUIComponent> view)
    {
        // The raw pointer is noted before release hands the view over. The position in this list
        // is the index used by the expected marks: 0 to 2 are the modules, 3 and 4 the DSP
        // devices, 5 the plain device.
        views.push_back (view.get());
        editor.KaddChild (view.release());
    };
    for (auto* module : { &holds199, &holds0, &holdsNone })
        add (std::make_unique<KGUIDSPModuleComponent> (module));
    // The braced list needs one element type, hence the casts to the common base.
    for (KComponent* device : { (KComponent*) &device199, (KComponent*) &device0, (KComponent*) &plainDevice })
        add (std::make_unique<KDeviceGUIComponent> (device));
    // Both marks are set by hand, so an editor that cleared every view before marking would be
    // caught here.
    auto& otherKind = *views[5];
    otherKind.KsetPresetMark (true);
    otherKind.KsetThirdPartyControlMark (true);

    struct Case { int preset; std::array<bool, 5> marked; };
    const Case cases[] = {
        { 199, { true, false, false, true, false } },
        { 0, { false, true, false, false, true } },
        { 200, { false, false, false, false, false } },
        { 1000, { false, false, false, false, false } }, // no preset, even for a device that would answer yes
        { 65535, { false, false, false, false, false } },
    };
    // The cases run on the same views without a reset, so they also check that old marks go: view
    // 0 is marked for 199 and must be unmarked again for 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        editor.KmarkPresetMembers ((juce::uint16) c.preset);
        for (size_t i = 0; i < c.marked.size(); ++i)
            EXPECT_EQ (c.marked[i], views[i]->KhasPresetMark()) << "view " << i;
        EXPECT_TRUE (otherKind.KhasPresetMark());
    }

    editor.KmarkThirdPartyControlMembers();
    const bool thirdParty[] = { false, true, false, true, false };
    for (size_t i = 0; i < std::size (thirdParty); ++i)
        EXPECT_EQ (thirdParty[i], views[i]->KhasThirdPartyControlMark()) << "view " << i;
    EXPECT_TRUE (otherKind.KhasThirdPartyControlMark());
}

TEST_F (ProjectEditorMembers, GoingOnlineFailuresAnswerResultCodeTwo)
{
    struct Case { const char* name; bool project; };
    for (const auto& c : { Case { "no project", false }, Case { "failing compile", true } })
    {
        SCOPED_TRACE (c.name);
        auto project = KProjectFileTest::make<KProjectContainer> (130001);
        KNamedContainer other;
        if (c.project)
        {
            auto device = std::make_unique<FailingDevice>();
            device->KsetParent (project.get());
            project->KaddChild (device.release());
        }
        // The two arms have different types, so one is cast to the base class that both share.
        // Without a project the editor sits on a plain named container.
        KProjectEditor editor (c.project ? static_cast<KBaseContainer*> (project.get()) : &other);

        KProjectUploadLists lists;
        // Text is already present, to show that both failures append. The compile error follows
        // directly, while the missing project starts a new line.
        juce::String backupMessage, message ("earlier");
        bool backupPossible = false;
        // Starts at 0, so the expected 2 has to be written by the call.
        juce::uint32 code = 0;
        EXPECT_FALSE (editor.KsetProjectOnline (lists, backupMessage, backupPossible, code, message));
        // The device's own 7 is replaced by 2, the same code as for a missing project.
        EXPECT_EQ (2u, code);
        if (c.project)
            EXPECT_EQ ("earlierdevice refused", message);
        else
            EXPECT_EQ ("earlier\nCannot locate project. Please retry.", message);
        EXPECT_EQ (c.project, editor.KgetProjectPresetContainer() != nullptr);
    }
}
