#pragma once

#include "devices/KPembraBaseDevice.h"

/** A Dante device driven by a Lua driver; its object ID is the driver's ID (4000000 to
    5999999, custom drivers from 4500000). So far it keeps the driver texts it was read with
    (LUA_MANF, LUA_DESC, LUA_AUTHOR, LUA_CDATE, LUA_SIGN), writes them back, and checks that
    its driver is installed. Element DANTE_DEVICE. Message thread. */
class KDanteLuaDevice : public KPembraBaseDevice
{
public:
    static constexpr int kFirstDriverID = 4000000;
    static constexpr int kFirstCustomDriverID = 4500000;
    static constexpr int kDriverIDEnd = 6000000;

    explicit KDanteLuaDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KDanteLuaDevice() override;

    bool KloadXMLAttribute (const juce::XmlElement& element) override;
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** Moves the device to another driver: the component's ID and definition, the IO points
        rebuilt from it, and the generic controls of its pages addressing the new ID. */
    void KsetObjectID (int objectID) override;

    /** Whether the device's driver is installed: an official driver by its ID, a custom one
        by the signature read with the device. True, with driverID the installed driver's ID
        and changedID set when that is not the device's ID; false, with the text for the user
        in message, when the driver is missing (or the ID is not a driver's, logged). */
    bool KcheckValidCustomLuaDriver (int& driverID, bool& changedID, juce::String& message);

private:
    juce::String driverText (int messageRow) const;

    juce::String manufacturer;
    juce::String description;
    juce::String author;
    juce::String creationDate;
    juce::String signature;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteLuaDevice)
};
