/*
 * Finds the adapter and its record behind a generic device, copies and sends such records, reads
 * ports and addresses, and places the section rows. A screen edits the copy from
 * KcopyAdapterRecord and gives it to KsendConfiguration, which reports the outcome in a message
 * box.
 */
#include "ui/setup/KVarlinkSetupSupport.h"

#include "discovery/KVarlinkPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "ui/setup/KSetupScreenLook.h"

namespace KVarlinkSetupSupport
{
    KVarlinkPhysicalDevice* KasAdapter (KPhysicalDevice* device)
    {
        return dynamic_cast<KVarlinkPhysicalDevice*> (device);
    }

    KVarlinkDeviceID* KgetAdapterRecord (KPhysicalDevice* device)
    {
        // One null result covers a missing device, a missing record and a record of another type,
        // as dynamic_cast passes null through.
        return device != nullptr ? dynamic_cast<KVarlinkDeviceID*> (device->KgetDeviceIDRecord()) : nullptr;
    }

    KVarlinkDeviceID::Ptr KcopyAdapterRecord (KPhysicalDevice* device)
    {
        auto* record = KgetAdapterRecord (device);
        if (record == nullptr)
            return nullptr;
        KVarlinkDeviceID::Ptr copy (new KVarlinkDeviceID());
        copy->KcopyFrom (*record, false);
        return copy;
    }

    bool KreadPortText (const juce::String& text, juce::uint16& port)
    {
        juce::int64 value = 0;
        for (auto c : text)
        {
            if (c < '0' || c > '9')
                break;
            value = value * 10 + (c - '0');
            // Checking after each digit keeps the value at or below 655359, so a long digit string
            // cannot overflow. "80abc" reads as 80; " 80" stops at the blank with 0 and fails,
            // leaving port unchanged.
            if (value > 65535)
                return false;
        }
        if (value < 1)
            return false;
        port = (juce::uint16) value;
        return true;
    }

    juce::uint32 KtargetIPValue (const KIPv4Bytes& address)
    {
        return (juce::uint32) address[0] | ((juce::uint32) address[1] << 8) | ((juce::uint32) address[2] << 16)
             | ((juce::uint32) address[3] << 24);
    }

    bool KsendConfiguration (KPhysicalDevice* device, KVarlinkDeviceID* record)
    {
        auto* adapter = KasAdapter (device);
        const bool sent = adapter != nullptr && record != nullptr && adapter->KrequestVarlinkCommand (record);
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (sent ? kSetupDoneMessageRow : kSetupFailedMessageRow));
        return sent;
    }

    void KwarnInvalidAddress()
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kInvalidAddressMessageRow));
    }

    void KdrawSection (juce::Graphics& g, const juce::Component& screen, int top, int height, const juce::String& title)
    {
        KSetupScreenLook::KdrawSectionFrame (g, { 50, top, screen.getWidth() - 100, height });
        KSetupScreenLook::KdrawSectionTitle (g, title, { 55, top + 2, 400, 15 });
    }

    void KdrawRowCaption (juce::Graphics& g, int top, int offset, const juce::String& text)
    {
        KSetupScreenLook::KdrawCaption (g, text, { 75, top + offset, 120, 20 });
    }

    juce::Rectangle<int> KfieldBounds (const juce::Component& screen, int top, int offset)
    {
        // Starts where the caption ends (75 + 120) and stops 70 pixels before the right edge, 20
        // inside the section frame.
        return { 195, top + offset, screen.getWidth() - 265, 20 };
    }
}
