#include "foundation/KDeviceLinkTable.h"

#include <memory>

namespace
{
    std::unique_ptr<KDeviceLinkTable>& deviceLinkTableInstance()
    {
        static std::unique_ptr<KDeviceLinkTable> instance;
        return instance;
    }
}

KDeviceLinkTable* KDeviceLinkTable::KgetInstance()
{
    auto& instance = deviceLinkTableInstance();
    if (instance == nullptr)
        instance = std::make_unique<KDeviceLinkTable>();
    return instance.get();
}

void KDeviceLinkTable::KdeleteInstance()
{
    deviceLinkTableInstance().reset();
}

int KDeviceLinkTable::KfindLink (juce::uint64 deviceID, int side, juce::uint8 channel) const
{
    for (const auto* link : links)
        if (link->KisChannel (deviceID, side, channel))
            return link->linkGroup;
    return -1;
}

void KDeviceLinkTable::KsetLink (juce::uint64 deviceID, int side, int linkGroup, juce::uint8 channel)
{
    for (auto* link : links)
    {
        if (link->KisChannel (deviceID, side, channel))
        {
            link->linkGroup = linkGroup;
            return;
        }
    }

    links.add (std::make_unique<KDeviceLink> (deviceID, side, linkGroup, channel));
}

void KDeviceLinkTable::KremoveLink (juce::uint64 deviceID, int side, juce::uint8 channel)
{
    for (auto* link : links)
    {
        if (link->KisChannel (deviceID, side, channel))
        {
            link->linkGroup = -1;
            return;
        }
    }
}

int KDeviceLinkTable::KcountLinkedChannels (juce::uint64 deviceID, int side, int linkGroup) const
{
    int count = 0;
    for (const auto* link : links)
        if (link->KisInGroup (deviceID, side, linkGroup))
            ++count;
    return count;
}

juce::uint8 KDeviceLinkTable::KgetLinkedChannel (juce::uint64 deviceID, int side, int linkGroup, int n) const
{
    for (const auto* link : links)
        if (link->KisInGroup (deviceID, side, linkGroup) && n-- == 0)
            return link->channel;
    return 0;
}
