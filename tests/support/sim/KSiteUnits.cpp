/*
 * Describes a fixed set of simulated units and turns each description into what its simulator
 * needs. The two tables feed KsiteTextIdentity and KsiteBinaryIdentity, which combine an entry
 * with a MAC from the caller. A text unit then gets its parameters from KfitOutSiteTextUnit, which
 * picks them by the model in the unit's identity, so the identity has to be in place first. The
 * parameters of a T4 come from an XML document that is read once and kept for later calls.
 */
#include "tests/support/sim/KSiteUnits.h"

#include <functional>
#include <set>

namespace KTest
{
    // The table is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    const std::vector<KSiteTextUnit>& KgetSiteTextUnits()
    {
        // The T4 runs a dual-core processor; the wall unit and the T4 run their models'
        // current firmware, as a site's units do (an older one is reported as incompatible,
        // and the wall unit would refuse a load).
        static const std::vector<KSiteTextUnit> units { { "QO-4080", "Stage Rack", nullptr, 1 },
                                                        { "T4", "Lobby T4", "4.2.0", 2 },
                                                        { "JOV-IO-BT", "Bar Wall IO", "2.1.3", 1 } };
        return units;
    }

    const std::vector<KSiteBinaryUnit>& KgetSiteBinaryUnits()
    {
        // The processor runs its model's current firmware: the simulator's own is of an older
        // major version, which the console reports as incompatible.
        // The Dante interfaces sit on loopback addresses: nothing of the site leaves the machine.
        static const std::vector<KSiteBinaryUnit> units { { "CALVORIA-0202", "Foyer Calvoria", "5.4.1", "2468" },
                                                          { "CALPANEL-TOUCH7", "Foyer Touch", nullptr, "1357" },
                                                          { "CALVORIA-0202-ND", "Stage Dante Calvoria", "5.4.1", "3690", "127.0.21.11", "127.0.22.11" },
                                                          { "GENERIC-DANTE-16X16", "Stage Dante Box", nullptr, "8024" } };
        return units;
    }

    KCalvoriaDeviceSimulator::Identity KsiteBinaryIdentity (const KSiteBinaryUnit& unit, const KCalvoriaDeviceSimulator::MAC& mac)
    {
        KCalvoriaDeviceSimulator::Identity identity;
        identity.mac = mac;
        identity.model = unit.model;
        identity.name = unit.name;
        // Without a firmware in the table, the version that a new Identity starts with stays in
        // place.
        if (unit.firmware != nullptr)
            identity.version = unit.firmware;
        identity.password = unit.password;

        // The entries stand in the order of identity.dante, which the loop below runs over by its
        // own size; it must therefore hold no more than these two.
        const char* const dante[] = { unit.dante1, unit.dante2 };
        for (size_t i = 0; i < identity.dante.size(); ++i)
        {
            if (dante[i] == nullptr)
                continue;
            auto& side = identity.dante[i];
            const auto parts = juce::StringArray::fromTokens (dante[i], ".", {});
            for (int b = 0; b < 4 && b < parts.size(); ++b)
                side.ipAddress[(size_t) b] = (juce::uint8) parts[b].getIntValue();
            side.gateway = side.ipAddress;
            side.gateway[3] = 254;
            side.subnetMask = { 255, 255, 255, 0 };
        }
        return identity;
    }

    KPembraDeviceSimulator::Identity KsiteTextIdentity (const KSiteTextUnit& unit, const juce::String& mac)
    {
        KPembraDeviceSimulator::Identity identity;
        identity.mac = mac;
        identity.model = unit.model;
        identity.name = unit.name;
        if (unit.firmware != nullptr)
            identity.version = unit.firmware;
        identity.dspCores = unit.dspCores;
        return identity;
    }

    void KfitOutSiteTextUnit (KPembraDeviceSimulator& unit)
    {
        // The model text selects the settings and has to match exactly; a QO-4080 matches neither
        // branch and is left as it is. If the T4 document could not be read, the list is empty and
        // the T4 gets nothing either.
        const auto& model = unit.KgetIdentity().model;
        if (model == "T4")
        {
            for (const auto& [target, value] : KgetT4FixedParameters())
                unit.KsetValue (target, value);
        }
        else if (model == "JOV-IO-BT")
        {
            const std::pair<const char*, std::string> bluetooth[] = {
                { "/CPU/BT/Enable", "1" },         { "/CPU/BT/Pairing", "0" }, { "/CPU/BT/LED", "1" },
                { "/CPU/BT/ConnectionMode", "0" }, { "/CPU/BT/SupportedProfile", "0" }, { "/CPU/BT/PIN", "0" },
                { "/CPU/BT/BroadcastName", unit.KgetIdentity().name.toStdString() }, { "/CPU/BT/PinCode", "0000" },
            };
            for (const auto& [target, value] : bluetooth)
                unit.KsetValue (target, value);
        }
    }

    const std::vector<std::pair<std::string, std::string>>& KgetT4FixedParameters()
    {
        // The function runs once, on the first call, and its result is kept. That holds for a
        // failed read too: the list then stays empty for the rest of the process.
        static const auto parameters = []
        {
            std::vector<std::pair<std::string, std::string>> read;
            const auto document = juce::parseXML (juce::File (CONSOLE_T4_CONTROL_CONFIG_FILE));
            if (document == nullptr)
                return read;

            std::set<std::string> seen;
            // The function calls itself for nested elements, which is why it is held in a named
            // std::function and captured by reference. Entries are collected in document order, at
            // any depth below the root; nothing is searched inside a DSP_CONTROL element.
            const std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& element)
            {
                for (auto* child : element.getChildIterator())
                {
                    if (! child->hasTagName ("DSP_CONTROL"))
                    {
                        walk (*child);
                        continue;
                    }
                    // A missing attribute reads as 0 and so leads to "/DSP/", as does any number
                    // other than 1 and 2.
                    const int processor = child->getIntAttribute ("PEM_PROC_T");
                    const char* prefix = processor == 1 ? "/CTL/" : processor == 2 ? "/D_B/" : "/DSP/";
                    juce::StringArray fields { child->getStringAttribute ("MN"), child->getStringAttribute ("MID"),
                                               child->getStringAttribute ("MT"), child->getStringAttribute ("C"),
                                               child->getStringAttribute ("A"), child->getStringAttribute ("P") };
                    // With no PEM_PROC_T and the attributes MN="Gain", MID="3", MT="1", C="2",
                    // A="0" and P="5", the target is "/DSP/Gain/3/1/2/0/5". A missing attribute
                    // leaves an empty place between two slashes, so the later fields keep their
                    // positions.
                    const auto target = (prefix + fields.joinIntoString ("/")).toStdString();
                    // Two entries of the model may address one parameter: the unit holds it once.
                    if (seen.insert (target).second)
                        read.emplace_back (target, juce::String (prefix) == "/DSP/" ? "0" : "");
                }
            };
            walk (*document);
            return read;
        }();
        return parameters;
    }
}
