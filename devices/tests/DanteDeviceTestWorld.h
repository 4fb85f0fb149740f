/*
 * Turns short XML texts into definition objects and keeps them registered for as long as a world
 * object lives. The constructor places the master board first, then adds device models, one
 * protocol and the Lua drivers to their separate libraries. The records refer to each other by
 * value: a model's MASTER_IO_CARD repeats the board's NAME, and its CTL_PCOL repeats the ID of a
 * protocol or driver. Tests may swap the board or add definitions later; teardown runs from
 * devices to registries to definitions.
 */
#pragma once

#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "devices/KDanteConnectionDetailDevice.h"
#include "devices/KDanteLuaDevice.h"
#include "devices/tests/CardDeviceTestWorld.h"
#include "services/KGenericDSPService.h"
#include "thirdparty/KLuaDeviceDriverManager.h"

/** The card-device world with Dante device models: their configurable master board, a
    generic protocol and two Lua drivers that control them, and the registries that a push
    fills emptied around each test. */
namespace KDanteDeviceTest
{
    inline constexpr int kProtocolDevice = 950001; // CTL_MAP, protocol 2000010 with three device parameters
    inline constexpr int kPagesDevice = 950002;    // CHILD "DantePages.xml", no control side
    inline constexpr int kCompiledDevice = 950003; // CHILD names a compiled-in document without pages
    inline constexpr int kNoMapDevice = 950004;    // protocol 2000010, no control map
    // The Lua numbers serve twice, as the ID of a device model and as the driver ID in that
    // model's CTL_PCOL. The two records sit in different libraries, so they do not collide.
    inline constexpr int kLuaOfficial = 4000001;   // official driver, installed
    inline constexpr int kLuaMissing = 4000002;    // official model whose driver is not installed
    inline constexpr int kLuaCustom = 4500001;     // custom driver, signature with characters to escape
    inline constexpr int kLuaCustomOther = 4500002; // custom driver without signature
    inline constexpr int kDetail = 702000;
    // Also written out as text in the CTL_PCOL attributes and in the protocol's own ID, so all of
    // them must change together.
    inline constexpr int kProtocol = 2000010;
    inline constexpr int kCustomMaster = 600000;

    // The parsed form of the SIGN attribute of kLuaCustom, where the same text stands escaped; the
    // two must stay equal.
    inline const juce::String kCustomSignature { "sig&\"1\"" };

    class World : public KCardDeviceTest::World
    {
    public:
        World()
        {
            setMasterBoard (false);

            // The attributes go into the element unescaped, so callers pass finished XML. For
            // 950002 the result has NAME "DANTE_950002" and DESC "Dante 950002".
            const auto model = [] (int id, const juce::String& attributes)
            {
                return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"DANTE_" + juce::String (id) + "\" DESC=\"Dante "
                     + juce::String (id) + "\" MANUFACTURER=\"Unknown\" MASTER_IO_CARD=\"CARD_CUSTOM_MASTER\" DANTE=\"TRUE\" "
                     + attributes + "/>";
            };

            // The four counts all differ, so a mix-up of inputs, outputs and network directions
            // changes the result.
            const juce::String luaCounts ("CTL_MAP=\"TRUE\" CTL_DRIVER_TYPE=\"1\" NUM_IN=\"2\" NUM_OUT=\"1\" NUM_NET_IN=\"4\" NUM_NET_OUT=\"3\"");
            const juce::String models[] = {
                model (kProtocolDevice, "CONF_MAP=\"TRUE\" CTL_MAP=\"TRUE\" CTL_DRIVER_TYPE=\"0\" CTL_PCOL=\"2000010\""),
                model (kPagesDevice, "CHILD=\"DantePages.xml\""),
                model (kCompiledDevice, "CHILD=\"Kelvan3rdPartyDeviceConf.xml\""),
                model (kNoMapDevice, "CTL_DRIVER_TYPE=\"0\" CTL_PCOL=\"2000010\""),
                model (kLuaOfficial, luaCounts + " CTL_PCOL=\"4000001\""),
                model (kLuaMissing, luaCounts + " CTL_PCOL=\"4000002\""),
                model (kLuaCustom, luaCounts + " CTL_PCOL=\"4500001\""),
                model (kLuaCustomOther, luaCounts + " CTL_PCOL=\"4500002\""),
                model (kDetail, {}),
            };
            for (const auto& text : models)
                addDefinition (K_LIBRARY_PEMBRA_DEVICE, KCardDeviceTest::detail::definition<KPembraDeviceDefinition> (text));

            addDefinition (K_LIBRARY_GENERIC_PROTOCOL, KCardDeviceTest::detail::definition<KGenericProtocolDefinition> (
                "<DEFINITION ID=\"2000010\" NAME=\"AMP_LINK\" DESC=\"Amplifier link\" MANUFACTURER=\"Generic\" REMOTE_PORT=\"5000\""
                " TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\">"
                "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"3\" NAME=\"Unit\" DEFAULT=\"7\"/>"
                "<DEVICE_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"12\" NAME=\"Zone\" DEFAULT=\"Hall\"/>"
                "<DEVICE_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"3\" NAME=\"Group\" DEFAULT=\"2\"/>"
                "</DEFINITION>"));

            // Every driver gets the same single parameter, Port with default 4352; only the header
            // attributes vary.
            const auto driver = [] (int id, const juce::String& attributes)
            {
                return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"Driver " + juce::String (id) + "\" DESC=\"Lua " + juce::String (id)
                     + "\" VERSION=\"1.0\" " + attributes
                     + "><DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"3\" NAME=\"Port\" DEFAULT=\"4352\"/></DEFINITION>";
            };
            addDefinition (K_LIBRARY_LUA_DRIVER, KCardDeviceTest::detail::definition<KLuaDeviceDriverDefinition> (
                driver (kLuaOfficial, "MANUFACTURER=\"Acme &amp; Sons\" AUTHOR=\"Ann\" C_DATE=\"2024-01-02 03:04:05\"")));
            addDefinition (K_LIBRARY_LUA_DRIVER, KCardDeviceTest::detail::definition<KLuaDeviceDriverDefinition> (
                driver (kLuaCustom, "MANUFACTURER=\"Own\" CUSTOM=\"TRUE\" SIGN=\"sig&amp;&quot;1&quot;\" AUTHOR=\"Bo &lt;bo@example.com&gt;\" C_DATE=\"2025-06-07 08:09:10\"")));
            addDefinition (K_LIBRARY_LUA_DRIVER, KCardDeviceTest::detail::definition<KLuaDeviceDriverDefinition> (
                driver (kLuaCustomOther, "MANUFACTURER=\"Own\" CUSTOM=\"TRUE\"")));
        }

        // The devices belong to the base class, which is destroyed after this class's members, so
        // without the explicit clear they would outlive the definitions added here.
        ~World() override
        {
            // The devices go before the definitions they read, and the push registrations
            // are emptied for the next test.
            devices.clear();
            // Both registries are process-wide singletons and would otherwise carry their entries
            // past this world.
            KGenericDSPService::KgetInstance().KstopAllGenericProtocolProcessing();
            KLuaDeviceDriverManager::KgetInstance().KremoveAllDeviceDrivers();
        }

        /** Puts the custom master board in place, configurable or of fixed architecture. */
        void setMasterBoard (bool fixed)
        {
            // Assignment alone would build the new board while the old one, with the same ID
            // 600000, still exists, and destroy the old one only afterwards.
            masterBoard.reset();
            masterBoard = std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_IO_BOARD,
                KCardDeviceTest::detail::definition<KIOBoardDefinition> (
                    juce::String ("<DEFINITION ID=\"600000\" NAME=\"CARD_CUSTOM_MASTER\" DESC=\"Custom Master Card\" IOFIX=\"")
                    + (fixed ? "TRUE" : "FALSE") + "\" MASTER=\"TRUE\" NUM_OF_POINTS=\"1\"/>"));
        }

        // Takes ownership of the definition and holds it until the world is destroyed; there is no
        // earlier removal.
        void addDefinition (KDefinitionLibraryMember library, std::unique_ptr<KObjectDefinition> made)
        {
            extraDefinitions.push_back (std::make_unique<KTest::KScopedDefinition> (library, std::move (made)));
        }

    private:
        std::unique_ptr<KTest::KScopedDefinition> masterBoard;
        // Declared after the board and so destroyed before it: the models go before the board they
        // name.
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> extraDefinitions;
    };
}
