/*
 * Checks the local password of the two proxy families with one table of cases. Each family
 * supplies functions that make a proxy over a record with a given device password, ask whether the
 * local password is valid and enter a new one, so the test loops need no knowledge of the class. A
 * second test covers proxies whose record is of the wrong class or absent.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** A proxy of either family over a record whose device reports a password. */
    struct PasswordProxy
    {
        const char* family;
        std::function<std::unique_ptr<KDeviceProxy> (const juce::String& devicePassword)> make;
        // The base class is cast to the family's own by reference, so a proxy passed to the other
        // family's functions would throw std::bad_cast.
        std::function<bool (KDeviceProxy&)> isValid;
        std::function<bool (KDeviceProxy&, const juce::String&, bool)> set;
    };

    // Built on the first call and kept for the process, so the reference returned stays valid.
    const std::vector<PasswordProxy>& passwordProxies()
    {
        static const std::vector<PasswordProxy> proxies {
            { "Calvoria",
              [] (const juce::String& devicePassword) -> std::unique_ptr<KDeviceProxy> {
                  auto record = std::make_unique<KCalvoriaDeviceID>();
                  record->KsetPassword (devicePassword);
                  return std::make_unique<KCalvoriaDeviceProxy> (std::move (record));
              },
              [] (KDeviceProxy& p) { return dynamic_cast<KCalvoriaDeviceProxy&> (p).KisLocalPasswordValid(); },
              [] (KDeviceProxy& p, const juce::String& t, bool force) { return dynamic_cast<KCalvoriaDeviceProxy&> (p).KsetLocalPassword (t, force); } },
            { "Pembra",
              [] (const juce::String& devicePassword) -> std::unique_ptr<KDeviceProxy> {
                  auto record = std::make_unique<KPembraDeviceID>();
                  record->KsetPassword (devicePassword);
                  return std::make_unique<KPembraDSPDeviceProxy> (std::move (record));
              },
              [] (KDeviceProxy& p) { return dynamic_cast<KPembraDSPDeviceProxy&> (p).KisLocalPasswordValid(); },
              [] (KDeviceProxy& p, const juce::String& t, bool force) { return dynamic_cast<KPembraDSPDeviceProxy&> (p).KsetLocalPassword (t, force); } },
        };
        return proxies;
    }
}

TEST (LocalPasswordProxy, SettingAPasswordAnswersWhetherTheDeviceTakesIt)
{
    // answer is what the setter returns and validAfter what the proxy then reports; they differ
    // only for a forced wrong entry, which gives true and then false.
    struct Case { const char* devicePassword; const char* entered; bool force; bool answer; bool validAfter; };
    const Case cases[] = {
        { "", "anything", false, true, true },        // no device password: any entry is fine
        { "secret", "secret", false, true, true },
        { "secret", "wrong", false, false, false },
        { "secret", "wrong", true, true, false },      // forced: kept, though the device disagrees
        { "secret", "", false, false, false },
    };

    for (const auto& proxy : passwordProxies())
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << proxy.family << " device \"" << c.devicePassword << "\" entered \"" << c.entered
                                             << "\" force " << c.force);
            // A fresh proxy for each case, so no entry carries over to the next.
            auto made = proxy.make (c.devicePassword);
            // Before anything is entered, the proxy is valid exactly when the device has no
            // password.
            EXPECT_EQ (juce::String (c.devicePassword).isEmpty(), proxy.isValid (*made));
            EXPECT_EQ (c.answer, proxy.set (*made, c.entered, c.force));
            EXPECT_EQ (c.validAfter, proxy.isValid (*made));
        }
}

TEST (LocalPasswordProxy, WithoutARecordOfTheFamilyNothingIsValid)
{
    // A record is present but is a plain KDeviceID, not the family's class; even force cannot make
    // an entry count.
    KCalvoriaDeviceProxy calvoria (std::make_unique<KDeviceID>());
    EXPECT_FALSE (calvoria.KisLocalPasswordValid());
    EXPECT_FALSE (calvoria.KsetLocalPassword ("x", true));

    // Here there is no record at all, and both calls must still answer false.
    KPembraDSPDeviceProxy pembra (nullptr);
    EXPECT_FALSE (pembra.KisLocalPasswordValid());
    EXPECT_FALSE (pembra.KsetLocalPassword ("x", true));
}
