#pragma once

#include "dsp/KUniqueID.h"
#include "net/KNetworkContext.h"
#include "thirdparty/KLuaDeviceDriverListener.h"
#include "thirdparty/KLuaDeviceDriverProcessor.h"

#include <juce_core/juce_core.h>

#include <memory>

class KDeviceGenericParameterID;
class KLuaDeviceDriverDefinition;

/** The process-wide registry of Lua driver processors, at most one per IPv4 address, each
    under a registry ID that is given back when the processor goes and handed out again.

    Register, unregister, lookup and remove-all run under the manager's lock on any thread;
    stopping a processor happens under it and may wait for the processor's thread (which
    ends at once, since no script runs). The listener list is not locked: it is changed on the
    message thread. The manager listens to every processor it holds and relays what they say
    to its own listeners. */
class KLuaDeviceDriverManager : public KLuaDeviceDriverListener
{
public:
    /** The one manager of the process, made on first use. */
    static KLuaDeviceDriverManager& KgetInstance();

    /** Makes, numbers and starts a processor for the driver at the address. A text that is no
        IPv4 address, the address 0.0.0.0 or an address that has a processor already: false,
        with errorText "Device Driver already registered for IP address : " and the text. */
    bool KregisterDeviceDriver (const juce::String& ipAddress, KLuaDeviceDriverDefinition* definition,
                                const KDeviceGenericParameterID* owner, juce::String& errorText);

    /** Stops and deletes the address's processor and gives its registry ID back. An address
        without one: false, with errorText "Cannot find Lua processor for IP address : " and
        the text; nothing changes. */
    bool KunregisterDeviceDriver (const juce::String& ipAddress, juce::String& errorText);

    /** The processor of the address, or null (also for a text that is no address). The
        manager keeps it; it lives until it is unregistered or all are removed. */
    KLuaDeviceDriverProcessor* KgetDeviceDriverProcessor (const juce::String& ipAddress) const;

    /** How many addresses have a processor. */
    int KgetNumDeviceDrivers() const;

    /** Stops and deletes every processor and gives their IDs back. True. */
    bool KremoveAllDeviceDrivers();

    /** Null and duplicates are ignored. A listener may remove itself while it is called. */
    void KaddListener (KLuaDeviceDriverListener* listener);
    void KremoveListener (KLuaDeviceDriverListener* listener);

    // Relayed to the listeners, the last added first.
    void KLuaDeviceDriverDataUpdated (KDSPParameterID* parameterID, const juce::var& value, bool flag) override;
    void KLuaDeviceDriverDataGetState (KDSPParameterID* parameterID, juce::var& value) override;
    void KLuaDeviceDriverConsoleLog (const juce::String& text) override;

    /** A manager of its own, for tests; the console uses KgetInstance. */
    explicit KLuaDeviceDriverManager (const KNetworkContext& context = {});
    ~KLuaDeviceDriverManager() override;

private:
    template <typename Call>
    void krelay (Call&& call);

    const KNetworkContext context;
    mutable juce::CriticalSection managerLock;
    KUnique32BitID registryIDs;
    // juce::HashMap copies its values: the owning pointer is a shared_ptr held only by the
    // address map. Address 0 is never registered.
    juce::HashMap<juce::uint32, std::shared_ptr<KLuaDeviceDriverProcessor>> processorsByAddress { 101 };
    juce::HashMap<juce::uint32, KLuaDeviceDriverProcessor*> processorsByID { 101 };
    juce::Array<KLuaDeviceDriverListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLuaDeviceDriverManager)
};
