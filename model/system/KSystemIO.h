#pragma once

#include "model/io/KIO.h"

/** A port of the system view: one physical connection of a system component or a project
    device (audio, logic, control, network audio, network logic, network control, Ethernet,
    RS-232, RS-485, potentiometer, USB, Dante connection detail). Plain KSystemIO (object ID
    80002) adds nothing to the point but its link kind, the plain system cable (90002); the
    twelve port kinds derive from it through KSystemIOKind.

    Owned by its component's point array; a port owns its output and in-out source cables.
    Message thread only. */
class KSystemIO : public KIO
{
public:
    KSystemIO();
    ~KSystemIO() override;

    /** The plain system cable, 90002; the kinds answer their own cable kind. */
    int KgetLinkObjectID() override;

    /** Tell every IO listener, the last registered first, to clear its text / to append the
        number to it. Only the view of the Dante connection-detail port uses them (its
        tooltip). */
    void KnotifyClearText();
    void KnotifyAppendValue (int value);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemIO)
};

/** What the twelve port kinds share: the kind's point type set after the point's
    initialisation; the element named by the kind's prefix and behaviour ("S485_OUT"), closed
    with a line feed before "</" for the three network kinds only; cables read from the
    kind's "_LNK" children by their own DEF_ID, so a stored cable keeps its kind (an input
    port reads none: cables are stored with their source port); new cables made as the kind's
    cable; and the kind's DXF symbol after the label. Labels are drawn in opaque black. */
class KSystemIOKind : public KSystemIO
{
public:
    ~KSystemIOKind() override;

    /** The point's initialisation, then the kind's point type. */
    void KobjectInitialize() override;

    /** The point's attributes and its older "LNK" cables, then the kind's cable elements.
        False when a cable cannot be made or read, or the port refuses it (logged). */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The port's element with its cables; false at the first failed write (a cable that
        cannot be written included), after which nothing is written. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The label, then the kind's symbol at the position: a picture 13 wide for the picture
        kinds (Ethernet, RS-232, RS-485, potentiometer, USB), else a filled box or arrow,
        darker when the port is connected (the connection-detail port has none). The colour
        argument is not used. False when a write failed. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    int KgetLinkObjectID() override;

    juce::String KgetElementName() const override;

    int KgetKindPointType() const override;

    /** Symbol colours (0xRRGGBB) of the network kinds and of the audio, logic and control
        kinds. */
    static constexpr juce::uint32 kNetworkConnectedColour = 0x202020;
    static constexpr juce::uint32 kNetworkUnconnectedColour = 0x787878;
    static constexpr juce::uint32 kSignalConnectedColour = 0x2020a0;
    static constexpr juce::uint32 kSignalUnconnectedColour = 0x8f8fd1;

    /** Width of the picture the picture kinds draw. */
    static constexpr int kPictureSize = 13;

protected:
    explicit KSystemIOKind (int pointType);

private:
    const int kindType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemIOKind)
};

/** Network audio (Dante) port, 280002, "NA_". Keeps its Dante index: its place, counted
    from 0, among the network audio ports on its side of its device, which the device stores
    when it builds or loads its points; saved as DANTE_IDX when not 0. */
class KSystemNetworkAudioIO : public KSystemIOKind
{
public:
    KSystemNetworkAudioIO();

    /** Dante index 0, then the kind's initialisation. */
    void KobjectInitialize() override;

    /** The point's attributes, then DANTE_IDX (0 when missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The point's attributes, then DANTE_IDX when not 0. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    int KgetDanteIndex() const noexcept { return danteIndex; }
    void KsetDanteIndex (int index) noexcept { danteIndex = index; }

    /** On a project device: the Dante name of the discovered device it is mapped to (empty
        when not mapped) and the port's shown label. Elsewhere both empty. */
    void KgetDanteNames (juce::String& deviceName, juce::String& channelName) const;

    /** On an input fed by a network audio cable from a network audio port: that port's
        Dante names, which the device subscribes this receive channel to. Otherwise both
        empty (the subscription is removed). */
    void KgetPeerDanteNames (juce::String& deviceName, juce::String& channelName) const;

private:
    juce::int32 danteIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemNetworkAudioIO)
};

/** What the network logic and network control ports share: the device channel that a
    project device's port stands for, which the cables between devices connect. */
class KSystemNetworkChannelIO : public KSystemIOKind
{
public:
    ~KSystemNetworkChannelIO() override;

    /** On a project device: its MAPPED_DEVICE_ID and the port's type index. Elsewhere both
        0. */
    void KgetDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const;

    /** The port's place, counted from 0, in the run of consecutive points of its type in its
        device's point list; the card-based device stores it when it numbers its points. Not
        saved; 0 until set. */
    juce::int32 KgetTypeIndex() const noexcept { return typeIndex; }
    void KsetTypeIndex (juce::int32 index) noexcept { typeIndex = index; }

protected:
    using KSystemIOKind::KSystemIOKind;

private:
    juce::int32 typeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemNetworkChannelIO)
};

/** Network logic port, 280003, "NL_". */
class KSystemNetworkLogicIO : public KSystemNetworkChannelIO
{
public:
    KSystemNetworkLogicIO();

    /** On an input fed by a network logic cable from a network logic port: that port's
        device channel. Otherwise both 0. */
    void KgetPeerDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const;
};

/** Network control port, 280007, "NC_"; as the network logic port, for control cables. */
class KSystemNetworkControlIO : public KSystemNetworkChannelIO
{
public:
    KSystemNetworkControlIO();

    void KgetPeerDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const;
};

/** Audio port, 280004, "SA_". */
class KSystemAudioIO : public KSystemIOKind
{
public:
    KSystemAudioIO();
};

/** Logic port, 280005, "SL_". */
class KSystemLogicIO : public KSystemIOKind
{
public:
    KSystemLogicIO();
};

/** Control port, 280008, "SC_". */
class KSystemControlIO : public KSystemIOKind
{
public:
    KSystemControlIO();
};

/** Ethernet port, 280009, "SE_". */
class KSystemEthernetIO : public KSystemIOKind
{
public:
    KSystemEthernetIO();
};

/** RS-232 port, 280010, "S232_". */
class KSystemRS232IO : public KSystemIOKind
{
public:
    KSystemRS232IO();
};

/** RS-485 port, 280011, "S485_". */
class KSystemRS485IO : public KSystemIOKind
{
public:
    KSystemRS485IO();
};

/** Potentiometer port, 280012, "SPOT_". */
class KSystemPotIO : public KSystemIOKind
{
public:
    KSystemPotIO();
};

/** USB port, 280020, "SUSB_" (its cable is 290017). */
class KSystemUSBIO : public KSystemIOKind
{
public:
    KSystemUSBIO();
};

/** Port of the Dante connection-detail display, 280013, "DD_". It mirrors a subscription
    on a Dante device, so the user never edits it (NON_EDITABLE) and it is never cloned.
    Its views set a highlighted flag and a marker position (a horizontal place inside the
    port, -1 for none); both are transient. It draws only its label into DXF drawings, in the
    point's own label colour. */
class KSystemDanteConnectionDetailIO : public KSystemIOKind
{
public:
    KSystemDanteConnectionDetailIO();

    /** Not highlighted, no marker, the kind's initialisation, then NON_EDITABLE. */
    void KobjectInitialize() override;

    /** Copies nothing (a log line): a pasted copy stays as initialised. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    bool KisHighlighted() const noexcept { return highlighted != 0; }

    /** Stores the flag and posts a change message; nothing when it is unchanged. */
    void KsetHighlighted (bool flag);

    juce::int32 KgetMarkerPosition() const noexcept { return markerPosition; }

    /** Store the position (or -1) and post a change message, changed or not. */
    void KsetMarkerPosition (juce::int32 position);
    void KclearMarkerPosition();

private:
    juce::uint8 highlighted = 0;
    juce::int32 markerPosition = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemDanteConnectionDetailIO)
};
