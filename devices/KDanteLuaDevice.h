#pragma once

#include "devices/KDanteDevice.h"

/** The Dante device of a model that is itself a Lua driver: its object ID is the driver's ID
    (4000000 to 5999999; from 4500000 the drivers users make, known by their signature). It
    runs no script; it records the driver's manufacturer, description, author, creation date
    and (custom drivers) signature in the project file, so that an opened project can be
    checked against the installed drivers and moved to the ID under which the same custom
    driver is installed. Its IO counts come from its model definition. Message thread. */
class KDanteLuaDevice : public KDanteDevice
{
public:
    explicit KDanteLuaDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KDanteLuaDevice() override;

    /** The card device's attributes, then LUA_MANF, LUA_DESC, LUA_AUTHOR, LUA_CDATE and
        LUA_SIGN (missing: empty). False only when the card device's reader fails. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The card device's attributes; then, when the driver is installed, the driver's texts
        (refreshed from it) that are not empty, and for a custom driver its signature even
        when empty; all escaped. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Moves the device to another driver ID: definition, IO points and every page's controls
        follow. */
    void KsetObjectID (int objectID) override;

    /** The master card's audio and network audio counts from the model definition (when the
        card is configurable), then the card device's layout. */
    bool KreConstructIOPointsFromDefinition() override;

    /** Whether the driver the device was saved with is installed. An official driver must be
        held and enabled; a custom one is found by its signature, and driverID gets the ID it
        is installed under (changedID when that is not the device's). False with the message
        to show the user otherwise. */
    bool KcheckValidCustomLuaDriver (int& driverID, bool& changedID, juce::String& message);

    const juce::String& KgetLuaManufacturer() const noexcept { return manufacturer; }
    const juce::String& KgetLuaDescription() const noexcept { return description; }
    const juce::String& KgetLuaAuthor() const noexcept { return author; }
    const juce::String& KgetLuaCreationDate() const noexcept { return creationDate; }
    const juce::String& KgetLuaSignature() const noexcept { return signature; }

private:
    /** The driver of the device's object ID, or null (also outside the driver IDs). */
    KLuaDeviceDriverDefinition* kgetDriver() const;

    /** The four lines of the driver's texts that the check's messages end with. */
    juce::String kdriverLines() const;

    juce::String manufacturer, description, author, creationDate, signature;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteLuaDevice)
};
