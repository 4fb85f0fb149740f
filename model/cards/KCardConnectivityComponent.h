#pragma once

#include "model/cards/KDeviceIOCard.h"
#include "model/io/KConnectivityComponent.h"

#include <array>
#include <memory>

class KIOBoardDefinition;
class KObjectPropertyList;
class KPembraDeviceDefinition;

/** The connectivity component of a device whose points come from IO cards: a master board,
    up to 24 IO slots that take interchangeable cards, and three option cards (Dante, network
    logic, network control). It makes and owns the cards from its device definition (a
    KPembraDeviceDefinition) and the user's choices, lays out its input and output points from
    their counts (reusing the points it has, and so their links, wherever the layout lets it),
    reads and writes the card choices as attributes of its element, and is configured through
    the property display within the limits of 256 points a side and the model's analog
    maxima. The project devices of the card-based families derive from it.

    Layout: for each card point-type index in order, the master card's, the option cards'
    (capped by their point counts) and the slot cards' points; inputs, then in-outs, into the
    input list, outputs into the output list. Points of a slot card carry its slot 1 to 24,
    all others -1. Slots are numbered 0 to 23 in names, attributes and properties and 1 to 24
    in the hooks and on the points.

    The sample-rate mode (KgetSampleRateMode, 0 to 2; anything else counts as 0) decides which
    cards a slot and the Dante card may take and which Dante card is built in.

    The cards are owned here, the points by the connectivity part, the definitions by the
    libraries. Message thread only. */
class KCardConnectivityComponent : public KConnectivityComponent
{
public:
    static constexpr int kNumSlots = 24;

    /** Property numbers of the card configuration. */
    static constexpr int kFirstMasterCountProperty = 96;  ///< 96 to 108: the custom master card's counts
    static constexpr int kLastMasterCountProperty = 108;
    static constexpr int kFirstSlotProperty = 114;        ///< 114 + slot: the slot's card
    static constexpr int kDanteCardProperty = 162;
    static constexpr int kDanteCountProperty = 184;
    static constexpr int kNetworkLogicCountProperty = 185;
    static constexpr int kNetworkControlCountProperty = 186;

    KCardConnectivityComponent();

    /** Deletes the cards, then the connectivity part deletes the points. */
    ~KCardConnectivityComponent() override;

    // --- root object and component operations ---

    /** Deletes every card and name and clears the counts; the connectivity initialisation
        (the points take the system-view element names); then the master card, the built-in
        or default Dante card, the network option cards and the fixed slot cards from the
        definition. The points are built afterwards by the device (or by reading). */
    void KobjectInitialize() override;

    /** The cards, their names, the point counts and the table into the clone, then the
        connectivity clone (which lays out the clone's points from its cards). A clone of
        another class: a log line and only the connectivity part. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The connectivity part (the saved points and their links), the DEVICE_IO_CARD child
        into a configurable master card, then the layout, which reuses the saved points in
        order. False when a part cannot be read. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The connectivity attributes; the card names (CARD_NAME_<n>, DANTE_OPTION_NAME) as the
        definition allows; the missing cards made; the three option point counts
        (DANTE_NUM_PTS, NET_LOGIC_NUM_PTS, NET_CONTROL_NUM_PTS; defaults from the cards just
        made). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The connectivity element text and points, then the master card's DEVICE_IO_CARD
        element when its board is configurable. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The connectivity attributes, the card names (escaped) and the option point counts that
        are not 0. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The named properties, the custom master card's counts (96 to 106, and 107 and 108 when
        network audio is configurable) and the card properties. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The named properties; 96 to 108 (the count + 1) within the device's point limit;
        otherwise the card properties. True, with the component marked modified, when
        something changed. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The connectivity drawing, then a marker "S<slot>" over every run of points of one
        slot card. False when a write failed. */
    bool KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size, int& handleCounter) override;

    /** Lays the points out from the cards (see the class comment) and renumbers them: every
        network audio port gets its Dante index, every network logic and network control port
        its place in the run of its type. Points that no card asks for any more are deleted
        with their links. At most 256 points a side are laid out; beyond that a log line.
        False when a device's KaddCardIOPoints fails; the points then stay whole: those laid
        out so far, followed by the old ones not yet reached. */
    bool KreConstructIOPointsFromDefinition() override;

    // --- hooks of the device classes ---

    /** The device's sample-rate mode; 0 here (a processor answers its schematic's). */
    virtual juce::int32 KgetSampleRateMode();

    /** A slot (1 to 24) or option card was installed or removed: the card's module object ID
        (9999999 when removed) and its point count. Nothing here. */
    virtual void KslotCardChanged (int slotNumber, int cardModuleID, int numberOfPoints);
    virtual void KdanteCardChanged (int cardModuleID, int pointCount);
    virtual void KnetworkLogicCardChanged (int cardModuleID, int pointCount);
    virtual void KnetworkControlCardChanged (int cardModuleID, int pointCount);

    /** Lays out one card's points of one type and direction: its count, capped by a cap
        that is not 0 (compared as unsigned, so -1 is no cap), reusing the old point at the
        cursor while it is of the same object ID and behaviour, else a new point of object ID
        280000 + type. Base label: the board's, else the type name and the place on the card
        from 1. False stops the layout (devices may refuse); true here. */
    virtual bool KaddCardIOPoints (KDeviceIOCard* card, juce::int32 cap, int slotNumber, int index, int pointType, int direction,
                                   juce::OwnedArray<KIO>& oldPoints, juce::OwnedArray<KIO>& newPoints, int& oldCursor);

    // --- cards ---

    /** Makes the option and slot cards that have a name but no card (logged when no board of
        that name exists); the option count ranges become those of the cards made now, 0 for
        the others. */
    void kreGenerateIOOptionCardObject();

    /** Installs the board of that definition ID in the slot (0 to 23), or empties the slot
        (9999999, or an ID that is no IO board), rebuilds the points and tells the device. False
        for a definition that is no KPembraDeviceDefinition or a slot out of range. */
    bool KsetSlotIOBoard (int slot, int boardID);

    /** The same for the Dante card; its point count is kept within the new board's range. */
    bool KsetDanteOptionCard (int boardID);

    /** Gives the device a custom master card ("CARD_CUSTOM_MASTER", 600000) with these counts
        and rebuilds the points. False, with log lines, when that board is missing or refuses
        the counts (the card and points in place stay), or the points cannot be built. */
    bool KsetCustomMasterCardConfig (const std::array<int, KDeviceIOCard::kNumPointTypeIndices>& inputs,
                                     const std::array<int, KDeviceIOCard::kNumPointTypeIndices>& inOuts,
                                     const std::array<int, KDeviceIOCard::kNumPointTypeIndices>& outputs);

    /** Sets the configurable master card's audio (index 0) and network audio (index 1) input
        and output counts through its setters; the points are not rebuilt. */
    void KsetCustomMasterCardAudioPoints (juce::uint16 audioInputs, juce::uint16 audioOutputs, juce::uint16 networkInputs,
                                          juce::uint16 networkOutputs);

    /** The slot card's board DESC (empty without board), else the slot name; empty out of
        range. */
    juce::String KgetSlotCardName (int slot) const;

    /** The stored slot name; empty out of range. */
    const juce::String& KgetSlotCardNameField (int slot) const;

    /** The slot card's display name; empty out of range or for an empty slot. */
    juce::String KgetSlotCardDisplayName (int slot) const;

    /** The slot card's board ID; 9999999 out of range or for an empty slot. */
    int KgetSlotCardID (int slot) const;

    /** The slot card's audio (index 0) input or output count; 0 out of range or for an empty
        slot. The middle argument is not used. */
    int KgetSlotCardAudioPoints (int slot, int, bool inputs) const;

    /** The device has IO slots and one holds a card. */
    bool KhasSlotCards() const;

    /** The Dante card is the user's option and one is fitted. */
    bool KhasDanteOptionCard() const;

    juce::String KgetDanteCardDisplayName() const;

    /** The Dante card's board ID; 9999999 without card. */
    int KgetDanteCardID() const;
    const juce::String& KgetDanteCardName() const noexcept;

    /** Points of a type code (0 to 20) and direction (0 input, 1 output, 2 in-out) that the
        last layout gave; 0 out of range. */
    int KgetPointTypeCount (int pointType, int direction) const noexcept;

    KObjectDefinition* KgetDeviceDefinition() const noexcept { return KgetDefinition(); }

    const KDeviceIOCard* KgetMasterCard() const noexcept { return masterCard.get(); }
    const KDeviceIOCard* KgetDanteCard() const noexcept { return options[danteOption].card.get(); }
    const KDeviceIOCard* KgetNetworkLogicCard() const noexcept { return options[networkLogicOption].card.get(); }
    const KDeviceIOCard* KgetNetworkControlCard() const noexcept { return options[networkControlOption].card.get(); }

    /** The card of a slot (0 to 23); null out of range or for an empty slot. */
    const KDeviceIOCard* KgetSlotCard (int slot) const noexcept;

    int KgetDantePointCount() const noexcept { return options[danteOption].pointCount; }
    int KgetNetworkLogicPointCount() const noexcept { return options[networkLogicOption].pointCount; }
    int KgetNetworkControlPointCount() const noexcept { return options[networkControlOption].pointCount; }

    /** Keeps the Dante point count within the board's minimum and maximum point counts
        (compared as unsigned, as a card's own range is); answers the count kept. The points
        are not rebuilt. */
    juce::int32 KclampDantePointCount (const KIOBoardDefinition& board);

    /** Whether the master card's network audio counts are offered (properties 107 and 108);
        the Dante device classes set it in their initialisation. */
    bool KisNetworkAudioConfigurable() const noexcept { return networkAudioConfigurable; }
    void KsetNetworkAudioConfigurable (bool configurable) noexcept { networkAudioConfigurable = configurable; }

    // --- card configuration ---

    /** The slot, Dante card and option count properties with their choices for the current
        mode, as the definition offers them. True. */
    bool KgetCardPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag);

    /** 114 to 137 a slot card, 162 the Dante card (both by display text), 184 to 186 the
        option point counts. True, with the component marked modified, when it changed. */
    bool KsetCardPropertyData (int propertyNumber, const juce::var& value);

    /** Install the card shown as that text among the slot's (the Dante card's) choices of the
        current mode; an entry without a known board empties it. The points are rebuilt and
        the device told. False for a text that is not offered. */
    bool KsetSlotCardByDisplayName (int slot, const juce::String& displayText);
    bool KsetDanteOptionByDisplayName (const juce::String& displayText);

    /** Whether every card together, with the master card's count of that index and direction
        (0 input, 1 output, 2 in-out) set to the new count, keeps both sides within 256
        points. */
    bool KcheckDevicePointLimit (int index, int direction, int count) const;

    /** Whether choosing the card shown as that text for the slot keeps the analog inputs and
        outputs of the slot cards within MAX_ANALOG_IN and MAX_ANALOG_OUT (0: no limit); else
        false with the message to show. */
    bool KcheckSlotCardAnalogLimit (int slot, const juce::String& displayText, juce::String& message);

    /** The check the views make before a card-slot choice of the property panel goes to
        the device: the analog limits of KcheckSlotCardAnalogLimit for the slot index 0 to 23
        (property 114 + index), with the localised refusal text. */
    bool KvalidateCardOption (int slot, const juce::String& displayText, juce::String& errorText)
    {
        return KcheckSlotCardAnalogLimit (slot, displayText, errorText);
    }

    /** The same for the cards installed. */
    bool KcheckAnalogLimits (juce::String& message) const;

    /** Whether every card serves the new mode; else false with the text that lists the cards
        to remove (or, for a built-in Dante card, says it is replaced) and asks to go on. */
    bool KgetCardListText (int mode, juce::String& text) const;

    /** Removes the slot cards and the optional Dante card that do not serve the mode, replaces
        a built-in Dante card by the mode's default, and marks the component modified. */
    void KapplySampleRateMode (int mode);

protected:
    /** The board of that NAME, or null; an empty name is not looked up. */
    static KIOBoardDefinition* kfindBoard (const juce::String& name);

private:
    /** One of the three option cards. */
    struct OptionCard
    {
        juce::String name;
        std::unique_ptr<KDeviceIOCard> card;
        juce::int32 pointCount = 0;
        juce::int32 minimum = 0; ///< the count range taken when the card was made
        juce::int32 maximum = 0;
    };

    enum OptionIndex : size_t
    {
        danteOption = 0,
        networkLogicOption = 1,
        networkControlOption = 2,
        numOptions = 3
    };

    KPembraDeviceDefinition* kgetPembraDefinition() const;
    juce::int32 knormalisedSampleRateMode();

    /** The mode, or 0 for one that no board serves (3 or more, or below 0). */
    static int knormaliseMode (int mode) noexcept;
    std::unique_ptr<KDeviceIOCard> kmakeCard (const KIOBoardDefinition& board);
    void kmakeOptionCard (OptionCard& option, const char* unknownMessage);
    void kinstallSlotBoard (int slot, const KIOBoardDefinition* board);
    void kinstallDanteBoard (const KIOBoardDefinition* board);
    void kclearCards();
    void krenumberPoints (juce::OwnedArray<KIO>& points);
    bool klayOutCard (KDeviceIOCard* card, juce::int32 cap, int slotNumber, int index, int pointType, juce::OwnedArray<KIO>& newInputs,
                      juce::OwnedArray<KIO>& newOutputs, int& inputCursor, int& outputCursor);
    void kdiscardStalePoints (juce::OwnedArray<KIO>& oldPoints, int& cursor, int pointType);
    void kfinishPointList (juce::OwnedArray<KIO>& oldPoints, juce::OwnedArray<KIO>& newPoints, int cursor, bool keepUnreached);
    bool kdrawSlotMarkers (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter, bool inputs) const;

    bool networkAudioConfigurable = false;
    std::unique_ptr<KDeviceIOCard> masterCard;
    std::array<OptionCard, numOptions> options;
    std::array<juce::String, kNumSlots> slotNames;
    std::array<std::unique_ptr<KDeviceIOCard>, kNumSlots> slotCards;
    std::array<std::array<juce::int32, 3>, K_NUM_IO_POINT_TYPES> pointTypeCounts {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCardConnectivityComponent)
};
