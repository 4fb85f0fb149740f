#pragma once

#include "definitions/KObjectDefinition.h"
#include "definitions/KSmallDefinitions.h"
#include "devices/KCalvoriaDSPDevice.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KObjectFactory.h"
#include "pages/KControlBaseComponent.h"
#include "pages/tests/KPagesTestModule.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "ui/canvas/tests/KRecordingViewListener.h"
#include "ui/controlviews/KControlThumbMath.h"
#include "ui/controlviews/KControlSliderThumb.h"
#include "ui/controlviews/KControlViewDialogs.h"
#include "ui/controlviews/KGUIControlComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace KControlViewsTest
{
    /** A level, a switch that presets never hold and an input that may carry a 3rd-party name. */
    inline const char* const kViewModuleDefinition = R"XML(<DEFINITION ID="9117" NAME="VIEWTEST0" DESC="View test" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1000" D_STEP="1" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Mute" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" D_STEP="1" NO_PRESET="TRUE"/>
      <DSP_PARAMETER ID="5" NAME="Input" VT="0" DEFAULT="0" D_MIN="0" D_MAX="8" D_STEP="1" PRECISION="1" THIRD_TYPE="1"/>
    </DEFINITION>)XML";

    constexpr int kViewModuleID = 9117;
    constexpr juce::uint16 kViewDeviceComponentID = 5;
    constexpr juce::uint16 kViewModuleComponentID = 4;
    constexpr juce::uint64 kViewDevice = 0x0A0B0C0D0E17ull;
    constexpr juce::uint8 kLevel = 2;
    constexpr juce::uint8 kMute = 3;
    constexpr juce::uint8 kInput = 5;

    /** A control definition with that ID and NAME, Pembra-only or not. */
    inline std::unique_ptr<KObjectDefinition> KmakeControlDefinition (int id, const juce::String& name, bool pembraOnly)
    {
        auto definition = std::make_unique<KControlDefinition>();
        const auto element = KTest::KparseXML ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" PEMBRA_ONLY=\""
                                               + (pembraOnly ? "TRUE" : "FALSE") + "\"/>");
        definition->KloadXML (element.get());
        return definition;
    }

    /** A vendor identifier of the test module (module type 3: no meter, so no subscription). */
    inline std::unique_ptr<KDSPKelvanParameterID> KmakeViewIdentifier (juce::uint8 parameter, juce::uint8 channel = 0,
                                                                      int dspType = KDSPKelvanParameterID::kDSPTypeNumeric)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("VIEWTEST0");
        identifier->KsetModuleID (kViewModuleComponentID);
        identifier->KsetModuleType (3);
        identifier->KsetParameterNumber (parameter);
        identifier->KsetChannel (channel);
        identifier->KsetDevicePermID (kViewDeviceComponentID);
        identifier->KsetDevicePhysicalID (kViewDevice);
        identifier->KsetDSPType (dspType);
        identifier->KsetDescription ("Main Level");
        identifier->KupdateParameterKey();
        identifier->KupdateParameterAddress();
        return identifier;
    }

    /** The control's proxies online (with a value heard from the device) or not, once the
        control has heard it. */
    inline bool KsetProxiesOnline (KControlBaseComponent& control, bool online)
    {
        for (auto* proxy : control.KgetDSPProxies())
        {
            if (auto* recorded = dynamic_cast<KTest::KDSPRecordingProxy*> (proxy); recorded != nullptr && online)
                recorded->kmarkValueReceived();
            proxy->KsetOnlineFlag (online);
        }
        return KTest::KpumpMessagesUntil ([&control, online] { return control.KisEnabled() == online; }, 10000);
    }

    /** Binds a fresh control of a derived class to a parameter (of a channel) of the test
        module at (10, 10) in that size, and brings it online on the test device. */
    inline bool KbindOnline (KControlBaseComponent& control, juce::uint8 parameter, int width, int height, juce::uint8 channel = 0)
    {
        control.KsetParameterKind (KControlBaseComponent::kVendorParameter);
        control.KappendDSPParameterID (KmakeViewIdentifier (parameter, channel));
        control.KupdateDSPParameterCache();
        control.KrebuildParameterKeySet();
        control.KsetComponentSizeAndPosition (10, 10, width, height);
        control.KremapToNewDevice (kViewDevice, nullptr);
        return KsetProxiesOnline (control, true);
    }

    /** A dial reduced to its knob: a press takes the control's value, a drag of 100 pixels up
        spans the whole range, through the control's value road. */
    class KTestDialView : public KGUIControlComponent
    {
    public:
        static constexpr int kTravel = 100;

        explicit KTestDialView (KComponent* model) : KGUIControlComponent (model), knob (KControlSliderThumb::kRoundKnob, this, false)
        {
            addAndMakeVisible (knob);
        }

        void resized() override
        {
            KGUIControlComponent::resized();
            knob.KsetThumbSize (getWidth(), getHeight());
            knob.KsetThumbPosition (0, 0);
            knob.toBack();
        }

        void KperformThumbAction (int, int action, double, double dy, int) override
        {
            auto* control = KgetControl();
            if (control == nullptr)
                return;
            if (action == KControlSliderThumb::kActionPress)
                dragStart = juce::jmax (control->KgetRawValue(), effectiveMinimum);
            else if (action == KControlSliderThumb::kActionDrag)
                control->KupdateNetworkDSPValue (
                    KControlThumbMath::KgetDraggedValue (dragStart, -dy, kTravel, effectiveMinimum, effectiveMaximum));
        }

        KControlSliderThumb knob;
        juce::int32 dragStart = 0;
    };

    /** A display that records requests and answers a given selection. */
    class KSelectingDisplay : public KTest::KRecordingViewListener
    {
    public:
        void KguiCollectSelectedComponentsHandler (juce::Array<KGUIComponent*>& views) override
        {
            for (auto* view : selection)
                views.addIfNotAlreadyThere (view);
        }

        juce::Array<KGUIComponent*> selection;
    };

    /** Installs a launcher that records what the views ask for (one line each: "newPreset cb=1
        limit=70 title=...") and answers launched; the previous launcher comes back afterwards. */
    class KScopedDialogLaunchRecorder
    {
    public:
        KScopedDialogLaunchRecorder()
            : previous (KControlViewDialogs::KsetLauncher ([this] (const KControlDialogRequest& request) {
                  static const char* const names[] = { "newPreset", "nativeString", "thirdParty", "thirdPartyDetail", "genericDetail" };
                  juce::String line = names[(int) request.dialog];
                  line << " cb=" << request.callbackID << " limit=" << request.presetLimit << " title=" << request.title
                       << " prompt=" << request.prompt << " escape=" << (int) request.escapeCloses
                       << " resizable=" << (int) request.resizable;
                  if (request.dialog == KControlDialogRequest::kThirdPartyDetailConfig)
                      line << " reads=" << (int) request.reads << " writes=" << (int) request.writes;
                  requests.add (line);
                  lastControl = request.control;
                  lastPresets = request.presets;
                  return true;
              }))
        {
        }

        ~KScopedDialogLaunchRecorder() { KControlViewDialogs::KsetLauncher (std::move (previous)); }

        juce::StringArray requests;
        KControlBaseComponent* lastControl = nullptr;
        KProjectPresetContainer* lastPresets = nullptr;

    private:
        KControlViewDialogs::KLauncher previous;
        JUCE_DECLARE_NON_COPYABLE (KScopedDialogLaunchRecorder)
    };

    /** Every control view test: the core's classes with recording DSP proxies, the module's
        definition, a project holding device 5 with module 4, a recording display, a scripted
        dialog answerer and a recording dialog launcher. */
    class KControlViewWorld : public ::testing::Test
    {
    protected:
        void TearDown() override { KPagesTest::KresetOnlineWorld(); }

        /** Module 4 "Main EQ" in the schematic of device 5 of the project. */
        KPagesTest::KTestModule* KbuildProjectModule()
        {
            auto device = std::make_unique<KCalvoriaDSPDevice>();
            device->KsetComponentID (kViewDeviceComponentID);
            device->KsetName ("Stage Rack");
            auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, device.get(), nullptr);
            EXPECT_NE (nullptr, schematic);
            auto schematicModule = std::make_unique<KPagesTest::KTestModule>();
            schematicModule->KsetObjectID (kViewModuleID);
            schematicModule->KsetComponentID (kViewModuleComponentID);
            schematicModule->KsetName ("Main EQ");
            const auto element = KTest::KparseXML (R"(<COMPONENT><PRESET ID="1000"/></COMPONENT>)");
            EXPECT_NE (nullptr, element);
            schematicModule->KloadXML (*element);
            auto* created = schematicModule.get();
            // Adding a child does not make the container its parent: the chain is set here.
            schematicModule->KsetParent (schematic.get());
            schematic->KsetParent (device.get());
            device->KsetParent (&project);
            schematic->KaddChild (std::move (schematicModule));
            device->KaddChild (std::move (schematic));
            project.KaddChild (device.release());
            return created;
        }

        /** A bound control of one parameter, sized 80 x 80 at (10, 10). */
        static std::unique_ptr<KControlBaseComponent> KmakeControl (juce::uint8 parameter, juce::uint8 channel = 0,
                                                                  int dspType = KDSPKelvanParameterID::kDSPTypeNumeric)
        {
            auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter,
                                                          KmakeViewIdentifier (parameter, channel, dspType));
            control->KrebuildParameterKeySet();
            control->KsetComponentSizeAndPosition (10, 10, 80, 80);
            return control;
        }

        /** The view of the control on the page, registered with the display, in the mode. */
        std::unique_ptr<KTestDialView> KmakeView (KControlBaseComponent& control, int mode, const juce::String& name = "v1")
        {
            return KmakeViewOf<KTestDialView> (control, mode, name);
        }

        /** A view of that class of the control, set up as KmakeView does. */
        template <typename View>
        std::unique_ptr<View> KmakeViewOf (KControlBaseComponent& control, int mode, const juce::String& name = "v1")
        {
            if (page.getWidth() == 0)
                page.setSize (400, 300);
            auto view = std::make_unique<View> (&control);
            view->KobjectInitialize();
            view->setName (name);
            view->KaddGUIComponentListener (&display);
            page.addAndMakeVisible (view.get());
            view->KsetDisplayMode (mode, true);
            view->KrefreshFromModel();
            return view;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 4 };
        KTest::KScopedDefinition moduleDefinition { K_LIBRARY_DSP, KTest::KdspModuleDefinition (kViewModuleDefinition) };
        KTest::KScopedDSPRecordingProxies recording;
        KTest::KScriptedDialogAnswerer answerer;
        KScopedDialogLaunchRecorder launches;
        KProjectContainer project;
        KSelectingDisplay display;
        juce::Component page;
    };
}
