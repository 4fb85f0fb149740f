#pragma once

#include "devices/KBrastelDevice.h"
#include "devices/tests/PembraDSPLoadTestWorld.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "project/BrastelPanelContainer.h"
#include "project/KPembraControlPanelContainer.h"
#include "proxies/KPanelDeviceProxies.h"

/** Wall controllers and control devices in a project beside a processor, mapped to
    discovered control units whose proxies record the commands they are given. */
namespace KPanelTest
{
    inline constexpr int kWallControllerModel = 701021;
    inline constexpr int kWallPanelModel = 701026;
    inline constexpr int kControlModel = 701012;
    inline constexpr juce::uint64 kPanelID = 0x0000A1B2C3D4ull;

    /** A proxy of the class that records each command and accepts it unless told to refuse. */
    template <typename Proxy>
    class RecordingProxy : public Proxy
    {
    public:
        explicit RecordingProxy (juce::uint64 id) : Proxy (makeRecord (id)) {}

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            commands.push_back ({ mode, code, values });
            return accept;
        }

        std::vector<KPembraLoadTest::RecordingProxy::Command> commands;
        bool accept = true;

    private:
        static std::unique_ptr<KDeviceID> makeRecord (juce::uint64 id)
        {
            auto made = std::make_unique<KDeviceID>();
            made->KsetDeviceID (id);
            made->KsetName ("Lobby Unit");
            return made;
        }
    };

    /** A control of the kind with one identifier, added to the page. */
    inline KControlBaseComponent& addControl (KBaseContainer& page, int kind, std::unique_ptr<KDSPParameterID> identifier)
    {
        auto* control = new KControlBaseComponent();
        control->KsetParameterKind (kind);
        if (identifier != nullptr)
            control->KappendDSPParameterID (std::move (identifier));
        page.KaddChild (control);
        return *control;
    }

    inline std::unique_ptr<KDSPParameterID> generic (juce::uint32 objectID)
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        identifier->KsetProtocol (objectID);
        return identifier;
    }

    inline std::unique_ptr<KDSPParameterID> vendor (juce::uint64 deviceID, juce::uint16 permID = 0)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("GAIN___0");
        identifier->KsetDevicePhysicalID (deviceID);
        identifier->KsetDevicePermID (permID);
        return identifier;
    }

    class World : public KPembraLoadTest::World
    {
    public:
        /** A discovered unit of the class with a recording proxy of the class, online unless
            told. */
        template <typename Physical, typename Proxy>
        RecordingProxy<Proxy>& discoverUnit (juce::uint64 id = kPanelID, bool online = true)
        {
            auto* proxy = new RecordingProxy<Proxy> (id);
            proxies.add (proxy);
            proxy->KsetOnlineFlag (online);
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::make_unique<Physical> (proxy)));
            return *proxy;
        }

        /** A page of the class added to the device. */
        template <typename Page, typename Device>
        Page& addPage (Device& device, int objectID, const juce::String& name)
        {
            auto page = KObjectFactory::KcreateObjectAs<Page> (objectID, static_cast<KBaseObject*> (&device), nullptr);
            EXPECT_NE (nullptr, page);
            page->KsetName (name);
            auto& made = *page;
            device.KaddChild (std::move (page));
            return made;
        }

        /** One compile with fresh out-values; state and result start at values no compile writes. */
        template <typename Device>
        static Compiled compileUnit (Device& device, const KDeviceIDTable& deviceIDs = {}, const KProtocolDescriptionTable& protocols = {})
        {
            Compiled c;
            c.result = 77;
            c.answer = device.KcompileDevice (deviceIDs, {}, {}, protocols, c.mapped, c.target, c.online, c.state, c.message, c.result);
            return c;
        }

        struct Pushed
        {
            bool answer = false;
            juce::String message;
            juce::Array<KPhysicalDevice*> monitored;
        };

        template <typename Device>
        static Pushed pushUnit (Device& device)
        {
            Pushed p;
            p.answer = device.KpushDeviceFiles (p.monitored, false, true, p.message);
            return p;
        }
    };
}
