#pragma once

#include "tests/support/sim/KCalvoriaDeviceSimulator.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"

#include <string>
#include <utility>
#include <vector>

namespace KTest
{
    /** A small mixed site of simulated units, each answering as a unit of its model does when
        it comes from the factory: a QO-4080, a T4 and a JOV-IO-BT on the text protocol, a
        CALVORIA-0202, a CALPANEL-TOUCH7 and a CALVORIA-0202-ND with its two Dante interfaces
        on the binary protocol, each with a name of its own (and the binary-protocol units
        with a password of their own). The device simulator host runs it for trials by hand; the window tests of the live
        side meet the same units. */
    struct KSiteTextUnit
    {
        const char* model;
        const char* name;
        const char* firmware; ///< the model's current firmware; null: the simulator's own
        int dspCores;         ///< of the model's processor: where a loaded netlist's parameter text starts
    };

    struct KSiteBinaryUnit
    {
        const char* model;
        const char* name;
        const char* firmware; ///< the model's current firmware; null: the simulator's own
        /// The password its information block reports: four digits, each unit its own, as a
        /// user types it to log in (empty: none)
        const char* password;
        /// The addresses its first and second Dante interface report (subnet 255.255.255.0,
        /// gateway .254 of the same subnet, no DHCP); null: no such interface
        const char* dante1 = nullptr;
        const char* dante2 = nullptr;
    };

    const std::vector<KSiteTextUnit>& KgetSiteTextUnits();
    const std::vector<KSiteBinaryUnit>& KgetSiteBinaryUnits();

    /** The identity of the site's text unit under the MAC given (text "00-1D-C1-..."). */
    KPembraDeviceSimulator::Identity KsiteTextIdentity (const KSiteTextUnit& unit, const juce::String& mac);

    /** The identity of the site's binary unit under the MAC given. */
    KCalvoriaDeviceSimulator::Identity KsiteBinaryIdentity (const KSiteBinaryUnit& unit, const KCalvoriaDeviceSimulator::MAC& mac);

    /** Gives a running text unit what a unit of its model holds from the factory on: a T4 the
        parameters of its fixed design (KgetT4FixedParameters), a JOV-IO-BT its Bluetooth
        settings. Other models hold nothing more. */
    void KfitOutSiteTextUnit (KPembraDeviceSimulator& unit);

    /** The parameters a T4 runs from the factory on, as target and initial value: one entry of
        its fixed parameter model each (the compiled-in control document of the T4, read as
        data), with the target path of the text protocol (the prefix of the processor target:
        0 "/DSP/", 1 "/CTL/", 2 "/D_B/"; then module name, module ID, module type, channel,
        aux and parameter, joined by "/"). Numbers start at "0", texts empty. Empty when the
        document cannot be read. */
    const std::vector<std::pair<std::string, std::string>>& KgetT4FixedParameters();
}
