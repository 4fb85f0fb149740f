/*
 * Keeps the Lua driver processors of the process and passes on what they report. An address text
 * becomes a 32-bit key, and each processor sits in two maps: by address, which owns it, and by
 * registry ID, which only points to it. Both maps and the ID pool change together under
 * managerLock. Reports run the other way: a processor calls the manager as its listener, and the
 * manager calls its own listeners without taking that lock.
 */
#include "thirdparty/KLuaDeviceDriverManager.h"

#include "foundation/KNetworkAddress.h"

KLuaDeviceDriverManager::KLuaDeviceDriverManager (const KNetworkContext& networkContext)
    : context (networkContext)
{
}

// Runs while the maps and the ID pool still exist, since members are destroyed only after this
// body.
KLuaDeviceDriverManager::~KLuaDeviceDriverManager()
{
    KremoveAllDeviceDrivers();
}

KLuaDeviceDriverManager& KLuaDeviceDriverManager::KgetInstance()
{
    // C++ makes a local static once even if several threads arrive together; its destructor
    // removes the remaining processors at process exit.
    static KLuaDeviceDriverManager manager;
    return manager;
}

bool KLuaDeviceDriverManager::KregisterDeviceDriver (const juce::String& ipAddress, KLuaDeviceDriverDefinition* definition,
                                                     const KDeviceGenericParameterID* owner, juce::String& errorText)
{
    const auto key = KUtility::KconvertIPTextToInt (ipAddress);

    // Held from the check to the last insertion, so two threads registering one address cannot
    // both find it free.
    const juce::ScopedLock lock (managerLock);
    // One text for all three refusals: callers show it as it stands.
    if (key == 0 || processorsByAddress.contains (key))
    {
        errorText = "Device Driver already registered for IP address : " + ipAddress;
        return false;
    }

    auto processor = std::make_shared<KLuaDeviceDriverProcessor> (ipAddress, definition, owner, context);
    // Listener, ID and map entries are all in place before the thread starts, so the processor
    // never runs half registered.
    processor->KaddListener (this);
    const auto id = registryIDs.KgetNextID (processor.get());
    processor->KsetRegistryID (id);
    processorsByAddress.set (key, processor);
    // A plain pointer that owns nothing; it has to leave this map whenever the address map lets
    // the processor go.
    processorsByID.set (id, processor.get());
    processor->startThread();
    return true;
}

bool KLuaDeviceDriverManager::KunregisterDeviceDriver (const juce::String& ipAddress, juce::String& errorText)
{
    const auto key = KUtility::KconvertIPTextToInt (ipAddress);

    const juce::ScopedLock lock (managerLock);
    if (key == 0 || ! processorsByAddress.contains (key))
    {
        errorText = "Cannot find Lua processor for IP address : " + ipAddress;
        return false;
    }

    // This copy keeps the processor alive after both maps have dropped it. Being declared after
    // the lock, it is destroyed first, so the deletion still happens under managerLock.
    const auto processor = processorsByAddress[key];
    if (processor == nullptr)
    {
        errorText = "Processor is nullptr for IP address : " + ipAddress;
        return false;
    }

    processor->KstopAll();
    // The ID is read from the processor and released with the pointer it was drawn with, so this
    // comes before the deletion.
    registryIDs.KremoveID (processor->KgetRegistryID(), processor.get());
    processorsByAddress.removeValue (processor);
    processorsByID.removeValue (processor.get());
    return true; // processor, the last owner, deletes it here
}

KLuaDeviceDriverProcessor* KLuaDeviceDriverManager::KgetDeviceDriverProcessor (const juce::String& ipAddress) const
{
    const auto key = KUtility::KconvertIPTextToInt (ipAddress);

    const juce::ScopedLock lock (managerLock);
    // For an unknown key juce::HashMap returns an empty pointer and inserts nothing. The lock ends
    // with the return, so the caller must see to it that the processor is not unregistered while
    // in use.
    return processorsByAddress[key].get();
}

int KLuaDeviceDriverManager::KgetNumDeviceDrivers() const
{
    const juce::ScopedLock lock (managerLock);
    return processorsByAddress.size();
}

bool KLuaDeviceDriverManager::KremoveAllDeviceDrivers()
{
    const juce::ScopedLock lock (managerLock);
    // The loop only stops and detaches; a juce::HashMap must not lose entries while it is
    // iterated, so both maps are emptied afterwards.
    for (decltype (processorsByAddress)::Iterator entry (processorsByAddress); entry.next();)
    {
        if (const auto& processor = entry.getValue())
        {
            processor->KstopAll();
            processor->KremoveListener (this);
            registryIDs.KremoveID (processor->KgetRegistryID(), processor.get());
        }
    }
    // Emptied first, so that it never holds pointers to deleted processors.
    processorsByID.clear();
    processorsByAddress.clear(); // deletes the processors
    return true;
}

//==============================================================================
void KLuaDeviceDriverManager::KaddListener (KLuaDeviceDriverListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KLuaDeviceDriverManager::KremoveListener (KLuaDeviceDriverListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

template <typename Call>
void KLuaDeviceDriverManager::krelay (Call&& call)
{
    // From the last to the first; a listener that removes itself (or others) shrinks the list,
    // and the walk goes on from the new end.
    for (int i = listeners.size() - 1; i >= 0; --i)
    {
        // With three listeners, if the one at 2 removes itself and the one at 1, the size is 1
        // when i reaches 1; i becomes 0 and the remaining listener is still called.
        if (i >= listeners.size())
            i = listeners.size() - 1;
        // Reached with -1 when a call has emptied the list.
        if (i < 0)
            break;
        call (*listeners.getUnchecked (i));
    }
}

void KLuaDeviceDriverManager::KLuaDeviceDriverDataUpdated (KDSPParameterID* parameterID, const juce::var& value, bool flag)
{
    krelay ([&] (KLuaDeviceDriverListener& listener) { listener.KLuaDeviceDriverDataUpdated (parameterID, value, flag); });
}

void KLuaDeviceDriverManager::KLuaDeviceDriverDataGetState (KDSPParameterID* parameterID, juce::var& value)
{
    // All listeners share the one value, so each sees what was filled in before it, and the
    // listener added first has the last word.
    krelay ([&] (KLuaDeviceDriverListener& listener) { listener.KLuaDeviceDriverDataGetState (parameterID, value); });
}

void KLuaDeviceDriverManager::KLuaDeviceDriverConsoleLog (const juce::String& text)
{
    krelay ([&] (KLuaDeviceDriverListener& listener) { listener.KLuaDeviceDriverConsoleLog (text); });
}
