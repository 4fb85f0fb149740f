/*
 * Loads, saves, compares and copies the identity record of one device, with its ports, Dante
 * addresses, card slots, options and content hashes. KloadXMLAttribute fills the record from a
 * file element and KsaveXMLAttribute writes it back, leaving out certain values while they are
 * zero or unset. KcopyFrom merges another record into this one and, with keepLocal, spares what
 * the console holds for itself. These operations run the base class's part before this class's own
 * fields. They work under the record lock, and comparing and copying lock both records.
 */
#include "discovery/KPembraDeviceID.h"

#include "discovery/KDeviceIDXmlNames.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KTextConversions.h"

namespace
{
    // Slots count from 0 in the record and from 1 in the file: index 0 gives the prefix followed
    // by "1".
    juce::String pembraSlotAttribute (const char* prefix, int index)
    {
        return prefix + juce::String (index + 1);
    }

    bool pembraSlotIndexIsValid (int index)
    {
        // The cast turns a negative index into a very large number, -1 into 4294967295, so one
        // comparison refuses both ends of the range.
        return (unsigned int) index < (unsigned int) KPembraDeviceID::kNumCardSlots;
    }

    // An option text holds one character per option; the record knows the first only.
    void pembraSetFlagFromOptionText (bool& flag, const juce::String& text)
    {
        // An empty text, which is also what a missing attribute reads as, leaves the flag as it
        // was. Of a longer text only the first character counts: "10" sets the flag, "01" clears
        // it.
        if (text.isNotEmpty())
            flag = text[0] == '1';
    }
}

KPembraDeviceID::KPembraDeviceID() = default;

KPembraDeviceID::~KPembraDeviceID() = default;

bool KPembraDeviceID::KloadXMLAttribute (const juce::XmlElement& element)
{
    // Held for the whole load, so that other threads cannot see a record half filled. JUCE's
    // critical section is re-entrant, so base code called from here may take the same lock again.
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;
    using KUtility::KreadIntAttribute;

    if (! KDeviceID::KloadXMLAttribute (element))
        return false;

    // A missing number reads as 0. That fits the save, which leaves out the ports and the Dante
    // card values when they are 0.
    controlPort = KreadIntAttribute<juce::uint32> (element, kControlPort, 0);
    updatePort = KreadIntAttribute<juce::uint32> (element, kUpdatePort, 0);
    samplingRate = KreadIntAttribute<juce::int32> (element, kSamplingRate, 0);
    netlistSize = KreadIntAttribute<juce::uint32> (element, kNetlistSize, 0);
    schematicSize = KreadIntAttribute<juce::uint32> (element, kSchematicSize, 0);
    cardDante = KreadIntAttribute<juce::int32> (element, kCardDante, 0);
    cardDanteType = KreadIntAttribute<juce::int32> (element, kCardDanteType, 0);

    for (int i = 0; i < kNumCardSlots; ++i)
    {
        // A slot without attributes is reset to card 0, type 0 and an empty version, so nothing of
        // an earlier load stays in it.
        cards[(size_t) i] = KreadIntAttribute<juce::int32> (element, pembraSlotAttribute (kCardPrefix, i), 0);
        cardTypes[(size_t) i] = KreadIntAttribute<juce::int32> (element, pembraSlotAttribute (kCardTypePrefix, i), 0);
        cardVersions[(size_t) i] = element.getStringAttribute (pembraSlotAttribute (kCardVersionPrefix, i));
    }

    serialNumber = element.getStringAttribute (kSerialNumber);
    mainVersion = element.getStringAttribute (kMainVersion);
    // The text may be the salted form or a clear password; KLocalPassword tells them apart and
    // makes the form for a clear one.
    localPassword.KsetFileText (element.getStringAttribute (kLocalPassword));
    // KsaveXMLAttribute does not write this attribute, so after loading a file it wrote the text
    // is empty until KcopyFrom brings a reported password.
    devicePassword = element.getStringAttribute (kDevicePassword);
    timeZone = element.getStringAttribute (kTimeZone);
    netlistHash = element.getStringAttribute (kNetlistHash);
    schematicHash = element.getStringAttribute (kSchematicHash);
    schedulerHash = element.getStringAttribute (kSchedulerHash);
    controllerHash = element.getStringAttribute (kControllerHash);
    projectHash = element.getStringAttribute (kProjectHash);
    touchPanelConfigHash = element.getStringAttribute (kTouchPanelConfigHash);

    pembraSetFlagFromOptionText (optionInstalled, element.getStringAttribute (kInstalledOptions));
    pembraSetFlagFromOptionText (optionEnabled, element.getStringAttribute (kEnabledOptions));

    recoveryMode = kreadFlagAttribute (element, kRecoveryMode);
    remote = kreadFlagAttribute (element, kRemote);
    ntp = kreadFlagAttribute (element, kNTP);
    scheduler = kreadFlagAttribute (element, kScheduler);
    controller = kreadFlagAttribute (element, kController);
    upgrading = kreadFlagAttribute (element, kUpgrading);

    danteMAC1 = kreadMACAttribute (element, kDanteMAC1);
    danteMAC2 = kreadMACAttribute (element, kDanteMAC2);
    danteIP1 = kreadIPAttribute (element, kDanteIP1);
    danteGateway1 = kreadIPAttribute (element, kDanteGateway1);
    danteSubnet1 = kreadIPAttribute (element, kDanteSubnet1);
    danteIP2 = kreadIPAttribute (element, kDanteIP2);
    danteGateway2 = kreadIPAttribute (element, kDanteGateway2);
    danteSubnet2 = kreadIPAttribute (element, kDanteSubnet2);
    dnsServer = kreadIPAttribute (element, kDNSIP);
    danteDHCP1 = KreadIntAttribute<juce::uint8> (element, kDanteDHCP1, 0);
    danteDHCP2 = KreadIntAttribute<juce::uint8> (element, kDanteDHCP2, 0);

    // LAST_RECALLED_PRESET and UNINIT are written for the reader of the file, never read back.
    return true;
}

bool KPembraDeviceID::KsaveXML (juce::OutputStream& stream)
{
    // The known-device reader picks the record class by this element name, so both sides must use
    // the same constant.
    return ksaveXMLElement (stream, KDeviceIDXml::kPembraElement);
}

bool KPembraDeviceID::KsaveXMLAttribute (juce::OutputStream& stream)
{
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;
    using KUtility::KescapeXMLText;

    if (! KDeviceID::KsaveXMLAttribute (stream))
        return false;

    // The single writes below are not checked one by one; their joint outcome is asked of the
    // writer at the end.
    KAttributeWriter out (stream);

    // Port 0 means that no port is known, so the attribute is left out and reads back as 0.
    if (controlPort != 0)
        out.Kwrite (kControlPort, juce::String (controlPort));
    if (updatePort != 0)
        out.Kwrite (kUpdatePort, juce::String (updatePort));
    out.KwriteText (kSerialNumber, serialNumber);

    // The known-device file keeps the console's password as its salted digest only, and
    // never the device's: every report brings that again.
    out.KwriteText (kLocalPassword, localPassword.KgetStoredForm());

    out.KwriteText (kMainVersion, mainVersion);
    out.Kwrite (kLastRecalledPreset, juce::String ((int) lastRecalledPreset));
    out.Kwrite (kUninitialised, juce::String ((int) uninitialised));
    out.Kwrite (kDanteMAC1, kmacText (danteMAC1));
    out.Kwrite (kDanteIP1, kdottedText (danteIP1));
    out.Kwrite (kDanteGateway1, kdottedText (danteGateway1));
    out.Kwrite (kDanteSubnet1, kdottedText (danteSubnet1));
    out.Kwrite (kDanteDHCP1, juce::String ((int) danteDHCP1));
    out.Kwrite (kDanteMAC2, kmacText (danteMAC2));
    out.Kwrite (kDanteIP2, kdottedText (danteIP2));
    out.Kwrite (kDanteGateway2, kdottedText (danteGateway2));
    out.Kwrite (kDanteSubnet2, kdottedText (danteSubnet2));
    out.Kwrite (kDanteDHCP2, juce::String ((int) danteDHCP2));
    out.Kwrite (kDNSIP, kdottedText (dnsServer));
    // Remote, recovery mode and upgrading are written only while set, whereas NTP, scheduler and
    // controller are written in either state.
    if (remote)
        out.Kwrite (kRemote, kTrue);
    out.Kwrite (kNTP, kflagText (ntp));
    out.KwriteText (kTimeZone, timeZone);
    out.Kwrite (kScheduler, kflagText (scheduler));
    // Texts passed to Kwrite are escaped at the call, while KwriteText gets them raw. A new text
    // attribute has to follow one of the two patterns, or special characters could break the XML.
    out.Kwrite (kSchedulerHash, KescapeXMLText (schedulerHash));
    out.Kwrite (kController, kflagText (controller));
    out.Kwrite (kControllerHash, KescapeXMLText (controllerHash));
    out.Kwrite (kProjectHash, KescapeXMLText (projectHash));
    out.Kwrite (kTouchPanelConfigHash, KescapeXMLText (touchPanelConfigHash));
    out.Kwrite (kNetlistSize, juce::String (netlistSize));
    out.Kwrite (kNetlistHash, KescapeXMLText (netlistHash));
    out.Kwrite (kSchematicSize, juce::String (schematicSize));
    out.Kwrite (kSchematicHash, KescapeXMLText (schematicHash));
    out.Kwrite (kSamplingRate, juce::String (samplingRate));
    if (recoveryMode)
        out.Kwrite (kRecoveryMode, kTrue);
    if (upgrading)
        out.Kwrite (kUpgrading, kTrue);
    // One character is enough, because the load looks at the first character only.
    out.Kwrite (kInstalledOptions, optionInstalled ? "1" : "0");
    out.Kwrite (kEnabledOptions, optionEnabled ? "1" : "0");

    // A slot belongs in the file only while the proxy has recorded its card.
    for (int i = 0; i < kNumCardSlots; ++i)
    {
        // With card 0 the slot's type and version are dropped too, even if they are set, and read
        // back as 0 and empty.
        if (cards[(size_t) i] == 0)
            continue;
        out.Kwrite (pembraSlotAttribute (kCardPrefix, i), juce::String (cards[(size_t) i]));
        out.Kwrite (pembraSlotAttribute (kCardTypePrefix, i), juce::String (cardTypes[(size_t) i]));
        out.Kwrite (pembraSlotAttribute (kCardVersionPrefix, i), KescapeXMLText (cardVersions[(size_t) i]));
    }

    if (cardDante != 0)
        out.Kwrite (kCardDante, juce::String (cardDante));
    if (cardDanteType != 0)
        out.Kwrite (kCardDanteType, juce::String (cardDanteType));

    return out.KallWritten();
}

bool KPembraDeviceID::KisEqual (const KDeviceID& other) const
{
    // Both records are read below, so both stay locked until the comparison is done, the base
    // class's part included.
    const KPairLock locked (*this, other);
    const auto* pembra = dynamic_cast<const KPembraDeviceID*> (&other);
    // A record of another class is unequal whatever its base fields hold. The cast comes first, so
    // the base comparison is skipped for it.
    if (pembra == nullptr || ! KDeviceID::KisEqual (other))
        return false;

    const auto& o = *pembra;
    // Left out on purpose of the result are the local password, the netlist, schematic and other
    // content hashes and sizes, the scheduler and controller flags, the resource usage and the
    // bluetooth, USB and amplifier values. A change in those alone still counts as equal, so a
    // caller cannot use this test to notice it.
    return devicePassword == o.devicePassword
        && controlPort == o.controlPort
        && updatePort == o.updatePort
        && serialNumber == o.serialNumber
        && mainVersion == o.mainVersion
        && danteMAC1 == o.danteMAC1
        && danteMAC2 == o.danteMAC2
        && danteIP1 == o.danteIP1
        && danteGateway1 == o.danteGateway1
        && danteSubnet1 == o.danteSubnet1
        && danteIP2 == o.danteIP2
        && danteGateway2 == o.danteGateway2
        && danteSubnet2 == o.danteSubnet2
        && remote == o.remote
        && danteDHCP1 == o.danteDHCP1
        && danteDHCP2 == o.danteDHCP2
        && dnsServer == o.dnsServer
        && ntp == o.ntp
        && timeZone == o.timeZone
        && upgrading == o.upgrading
        && optionInstalled == o.optionInstalled
        && optionEnabled == o.optionEnabled
        && samplingRate == o.samplingRate
        && recoveryMode == o.recoveryMode
        && cardDante == o.cardDante
        && cardDanteType == o.cardDanteType
        && cards == o.cards
        && cardTypes == o.cardTypes
        && cardVersions == o.cardVersions;
}

void KPembraDeviceID::KcopyFrom (const KDeviceID& source, bool keepLocal)
{
    const KPairLock locked (*this, source);
    // The base fields are taken over from any kind of record; only the fields of this class need a
    // source of the same class, which the cast below finds out.
    KDeviceID::KcopyFrom (source, keepLocal);

    const auto* pembra = dynamic_cast<const KPembraDeviceID*> (&source);
    if (pembra == nullptr)
        return;

    const auto& s = *pembra;
    // A report that names no port (a record made from a heartbeat names no update port)
    // leaves the one the device is reached at: at port 0 it is reached nowhere.
    if (s.controlPort != 0 || ! keepLocal)
        controlPort = s.controlPort;
    // With keepLocal, a source port of 0 leaves an own port of 5000 at 5000; without it the port
    // becomes 0.
    if (s.updatePort != 0 || ! keepLocal)
        updatePort = s.updatePort;
    serialNumber = s.serialNumber;
    mainVersion = s.mainVersion;
    // The reported password is replaced even on a refresh, so KisLocalPasswordValid can give
    // another answer afterwards although the local password stayed.
    devicePassword = s.devicePassword;
    optionInstalled = s.optionInstalled;
    optionEnabled = s.optionEnabled;
    samplingRate = s.samplingRate;
    recoveryMode = s.recoveryMode;
    cardDante = s.cardDante;
    cardDanteType = s.cardDanteType;
    cards = s.cards;
    cardTypes = s.cardTypes;
    cardVersions = s.cardVersions;
    danteMAC1 = s.danteMAC1;
    danteIP1 = s.danteIP1;
    danteGateway1 = s.danteGateway1;
    danteSubnet1 = s.danteSubnet1;
    danteDHCP1 = s.danteDHCP1;
    danteMAC2 = s.danteMAC2;
    danteIP2 = s.danteIP2;
    danteGateway2 = s.danteGateway2;
    danteSubnet2 = s.danteSubnet2;
    danteDHCP2 = s.danteDHCP2;
    remote = s.remote;
    dnsServer = s.dnsServer;
    ntp = s.ntp;
    timeZone = s.timeZone;

    // All but the last value: the DSP write-error count stays as this record holds it.
    std::copy (s.resourceUsage.begin(), s.resourceUsage.end() - 1, resourceUsage.begin());
    // These three come over on a refresh as well, though KisEqual does not look at them.
    bluetooth = s.bluetooth;
    usb = s.usb;
    amplifier = s.amplifier;

    // What the console keeps for itself: a report carries no local password and knows
    // nothing of what the console loaded, so a refresh (keepLocal) must not wipe them.
    if (! keepLocal)
    {
        // The whole value is copied, clear text and salted form together, so both records match
        // the same password and no new salt is made.
        localPassword = s.localPassword;
        netlistSize = s.netlistSize;
        netlistHash = s.netlistHash;
        schematicSize = s.schematicSize;
        schematicHash = s.schematicHash;
        scheduler = s.scheduler;
        controller = s.controller;
        schedulerHash = s.schedulerHash;
        controllerHash = s.controllerHash;
        projectHash = s.projectHash;
        touchPanelConfigHash = s.touchPanelConfigHash;
    }
}

bool KPembraDeviceID::KisLocalPasswordValid() const
{
    const juce::ScopedLock sl (krecordLock());
    // A device that reports no password needs no match. If it reports one and the console keeps
    // none, Kmatches answers false and so does this method.
    return devicePassword.isEmpty() || localPassword.Kmatches (devicePassword);
}

juce::String KPembraDeviceID::KgetMainVersionBase() const
{
    const juce::ScopedLock sl (krecordLock());
    // A version "1.2.3-45" gives "1.2.3"; a text without a hyphen comes back whole.
    return mainVersion.upToFirstOccurrenceOf ("-", false, false);
}

void KPembraDeviceID::KsetInfoTextAt (unsigned int index, const juce::String& text)
{
    const juce::ScopedLock sl (krecordLock());
    // An index past the last slot is ignored without notice. The parameter is unsigned, so a
    // negative value passed by a caller arrives as a very large one and is ignored too.
    if (index < (unsigned int) kNumCardSlots)
        cardVersions[index] = text;
}

juce::String KPembraDeviceID::KgetInfoTextAt (int index) const
{
    const juce::ScopedLock sl (krecordLock());
    // The text is returned by value while the lock is held, so the caller's string does not depend
    // on later changes to the slot. An invalid index gives an empty text, the same as a slot
    // without a version.
    return pembraSlotIndexIsValid (index) ? cardVersions[(size_t) index] : juce::String();
}

void KPembraDeviceID::KsetFlagFromText (const juce::String& text)
{
    const juce::ScopedLock sl (krecordLock());
    // An empty text changes nothing here, so it cannot be used to clear the flag; a text starting
    // with "0" does that.
    pembraSetFlagFromOptionText (optionInstalled, text);
}

void KPembraDeviceID::KsetEnabledFlagFromText (const juce::String& text)
{
    const juce::ScopedLock sl (krecordLock());
    pembraSetFlagFromOptionText (optionEnabled, text);
}

void KPembraDeviceID::KsetCard (int index, juce::int32 objectID)
{
    const juce::ScopedLock sl (krecordLock());
    // Setting 0 marks the slot as empty, and the next save then leaves out all three of its
    // attributes.
    if (pembraSlotIndexIsValid (index))
        cards[(size_t) index] = objectID;
}

juce::int32 KPembraDeviceID::KgetCard (int index) const
{
    const juce::ScopedLock sl (krecordLock());
    // The answer 0 stands for an empty slot and for an invalid index alike, so callers cannot tell
    // the two apart.
    return pembraSlotIndexIsValid (index) ? cards[(size_t) index] : 0;
}

void KPembraDeviceID::KsetCardType (int index, juce::int32 type)
{
    const juce::ScopedLock sl (krecordLock());
    // The type is stored whether or not the slot has a card, but it reaches the file only when the
    // card is set as well.
    if (pembraSlotIndexIsValid (index))
        cardTypes[(size_t) index] = type;
}

juce::int32 KPembraDeviceID::KgetCardType (int index) const
{
    const juce::ScopedLock sl (krecordLock());
    // As with the card, 0 is also the answer for an index outside the slots.
    return pembraSlotIndexIsValid (index) ? cardTypes[(size_t) index] : 0;
}
