#pragma once

#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLogger.h"
#include "services/K3rdPartyService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"
#include "ui/dialogs/KBaseDialog.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

/** The 3rd-party screens' tests: the service's clients on a test network with short
    time-outs, a raw device on loopback and a scripted answer to every message box. Every
    cached dialog goes before the clients stop. */
class ThirdPartyDialogFixture : public ::testing::Test
{
public:
    /** An identifier of a device at 127.0.0.1 on the port, read from the attributes. */
    static std::unique_ptr<KDSP3rdPartyParameterID> KmakeParameter (int port, int transport, const juce::String& attributes)
    {
        auto parameter = std::make_unique<KDSP3rdPartyParameterID>();
        const auto element = juce::parseXML ("<THIRD_PARTY_CONTROL IP=\"127.0.0.1\" PORT=\"" + juce::String (port)
                                             + "\" TRANSPORT=\"" + juce::String (transport)
                                             + "\" TCP_KEEP=\"FALSE\" DSP_MAX=\"999\" WRITE_ENABLE=\"TRUE\" " + attributes + "/>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_TRUE (parameter->KloadDSPParamXML (*element));
        }
        return parameter;
    }

protected:
    ThirdPartyDialogFixture()
    {
        service.KsetNetworkContext (network.KgetContext());
        service.KstartClients();
    }

    ~ThirdPartyDialogFixture() override
    {
        if (HasFailure())
            std::cerr << log.KgetText() << std::endl;
        KBaseDialog::KreleaseCachedDialogs();
        service.KstopClients();
    }

    KTest::KScopedProcessStateReset stateReset;
    KTest::KLogCapture log { K_LOG_ERROR };
    KTest::KScriptedDialogAnswerer answerer;
    KTest::KServiceTestNetwork network;
    KTest::KRawThirdPartyDeviceSimulator device;
    K3rdPartyService& service = K3rdPartyService::KgetInstance();
};
