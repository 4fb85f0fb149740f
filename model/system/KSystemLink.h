#pragma once

#include "model/io/KLink.h"

/** A cable of the system view: a link between two system ports that also documents the
    physical cable with five free texts the engineer fills in the property inspector: its ID
    (CABLE, property 34), wire type (CABLE_TYPE, 38), length (CABLE_LENGTH, 39), description
    (CABLE_DESC, 40) and drawing colour (CABLE_COLOR, 41: a colour name of the framework's
    list, empty for the default colour). They are saved with the project, listed in the cable
    sheet of the bill of material and printed beside the cable in DXF drawings.

    Plain KSystemLink (90002) writes the link's attributes without an element of its own;
    the twelve cable kinds (KSystemLinkKind) wrap them in their element. Owned by its source
    port, like every link. Message thread only. */
class KSystemLink : public KLink
{
public:
    KSystemLink();
    ~KSystemLink() override;

    /** The link's initialisation, then the five texts empty. */
    void KobjectInitialize() override;

    /** The link's clone, then the five texts when the target is a KSystemLink (else a log
        line and the target's texts stay). */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The link's attributes, then the five texts (empty when missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The link's attributes, then CABLE, CABLE_TYPE, CABLE_LENGTH, CABLE_DESC and
        CABLE_COLOR, each escaped and only when not empty. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The link's properties, then 34, 38, 39, 40 and 41; read-only unless the first flag is
        set. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The link's and the component's numbers first; 34, 38, 39, 40 and 41 store the text
        (for 41, "DEFAULT" and "TransparentBlack" store the default colour, an empty text)
        and mark the cable modified even when the text is the same. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The wire in the cable's colour (the colour argument is not used), and a label of the
        wire type and "ID:" with the cable ID on a yellow box beside the start: right of it
        when the wire leaves towards its first bend point, else left of it. No label without
        both texts. False when a write failed. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Points the record's wire type, cable ID, length and description at this cable's own
        texts (so the record must not outlive the cable), then numbers and lists it as a
        link does. A null record: a log line, nothing else. */
    void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                       bool countAsItem, int& itemCounter, int& cableCounter) override;

    const juce::String& KgetCableID() const noexcept { return cableID; }
    const juce::String& KgetCableType() const noexcept { return cableType; }
    const juce::String& KgetCableColor() const noexcept { return cableColour; }

    /** The colour (0xRRGGBB) the wire is drawn in: the default blue without a colour name,
        transparent black (0) for a name outside the framework's list. */
    juce::uint32 KgetDrawingColour() const;

    static constexpr juce::uint32 kDefaultCableColour = 0x2020a0;
    static constexpr juce::uint32 kLabelBoxColour = 0xffff00;

private:
    juce::String cableID;
    juce::String cableType;
    juce::String cableLength;
    juce::String cableDescription;
    juce::String cableColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemLink)
};

/** What the twelve cable kinds share: the cable written inside the kind's element
    ("\n<S485_LNK ...>\n</S485_LNK>"), by which its source port reads it back as this kind. */
class KSystemLinkKind : public KSystemLink
{
public:
    ~KSystemLinkKind() override;

    /** False at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    juce::String KgetElementName() const override;

protected:
    /** The cable kind of the ports of that point type. */
    explicit KSystemLinkKind (int pointType);

private:
    const int kindType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemLinkKind)
};

/** Network audio cable, 290002, "NA_LNK". */
class KSystemNetworkAudioLink : public KSystemLinkKind
{
public:
    KSystemNetworkAudioLink();

    /** The Dante names of the source port when it is a network audio port; both empty
        otherwise. */
    void KgetSourceDanteNames (juce::String& deviceName, juce::String& channelName) const;
};

/** Network logic cable, 290003, "NL_LNK". */
class KSystemNetworkLogicLink : public KSystemLinkKind
{
public:
    KSystemNetworkLogicLink();

    /** The device channel of the source port when it is a network logic port on a project
        device; both 0 otherwise. */
    void KgetSourceDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const;
};

/** Network control cable, 290007, "NC_LNK". */
class KSystemNetworkControlLink : public KSystemLinkKind
{
public:
    KSystemNetworkControlLink();

    /** As the network logic cable's, for a network control port. */
    void KgetSourceDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const;
};

/** Audio cable, 290004, "SA_LNK". */
class KSystemAudioLink : public KSystemLinkKind
{
public:
    KSystemAudioLink();
};

/** Logic cable, 290005, "SL_LNK". */
class KSystemLogicLink : public KSystemLinkKind
{
public:
    KSystemLogicLink();
};

/** Control cable, 290008, "SC_LNK". */
class KSystemControlLink : public KSystemLinkKind
{
public:
    KSystemControlLink();
};

/** Ethernet cable, 290009, "SE_LNK". */
class KSystemEthernetLink : public KSystemLinkKind
{
public:
    KSystemEthernetLink();
};

/** RS-232 cable, 290010, "S232_LNK". */
class KSystemRS232Link : public KSystemLinkKind
{
public:
    KSystemRS232Link();
};

/** RS-485 cable, 290011, "S485_LNK". */
class KSystemRS485Link : public KSystemLinkKind
{
public:
    KSystemRS485Link();
};

/** Potentiometer cable, 290012, "SPOT_LNK". */
class KSystemPotLink : public KSystemLinkKind
{
public:
    KSystemPotLink();
};

/** USB cable, 290017, "SUSB_LNK". */
class KSystemUSBLink : public KSystemLinkKind
{
public:
    KSystemUSBLink();
};

/** Cable of the Dante connection-detail display, 290013, "DD_LNK": it shows a subscription
    of a Dante receiver, so the user never edits it (NON_EDITABLE) and it is never cloned. Its
    view raises the removal-requested flag once it has asked the receiver to drop the
    subscription; nothing lowers it. */
class KSystemDanteConnectionDetailLink : public KSystemLinkKind
{
public:
    KSystemDanteConnectionDetailLink();

    /** Removal not requested, the cable's initialisation, then NON_EDITABLE. */
    void KobjectInitialize() override;

    /** Copies nothing (a log line). */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    bool KisRemovalRequested() const noexcept { return removalRequested != 0; }

    /** Raises the flag and posts a change message. */
    void KsetRemovalRequested();

private:
    juce::int32 removalRequested = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemDanteConnectionDetailLink)
};
