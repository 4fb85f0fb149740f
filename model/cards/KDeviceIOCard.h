#pragma once

#include "model/KBaseObject.h"

#include <array>

class KIOBoardDefinition;

/** One IO card (IO board) of a card-based device: its master board, one of its option cards
    (Dante, network logic, network control) or the card in one of its IO slots. For each of
    the twelve card point-type indices it records how many input, in-out and output points
    the card gives; the device lays out its own points from these counts.

    The counts come from the board's definition (group 3 of its IO element). A card whose
    board is not of fixed architecture (IOFIX) may be given other counts; only such a master
    card is written into the project, as the DEVICE_IO_CARD child of its device.

    The object ID is the board's definition ID. A plain model object: no view, no change
    messages. Owned by its card-based device; the board belongs to the definition libraries.
    Message thread. */
class KDeviceIOCard : public KBaseObject
{
public:
    /** Card point-type indices; the order is the order in which a device lays out its
        points. */
    static constexpr int kNumPointTypeIndices = 12;

    /** The most points one side (inputs and in-outs, or outputs) of a card may hold through
        the per-type setters, and the most a count read from a file may ask for. */
    static constexpr int kMaxPointsPerSide = 256;

    /** Object ID 9999999, no parent, component ID 0 and the board (null: a card without
        board); the counts are set by KobjectInitialize. */
    explicit KDeviceIOCard (const KIOBoardDefinition* board);
    ~KDeviceIOCard() override;

    // --- root object operations ---

    /** Counts from the board's group 3 (0 without board or where the board has none), the
        totals from them, then the root object's defaults. */
    void KobjectInitialize() override;

    /** The root fields, then the board, the totals and all counts. A clone that is no
        KDeviceIOCard: a log line and only the root fields. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Only the attributes. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The counts of every index from the count attributes (a missing one gives 0); each is
        read as a decimal number and kept within 0 to 256, so a file cannot make a card ask
        for more points than a side may hold. The board is not changed. True. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** "\n<DEVICE_IO_CARD", the attributes, ">" and "\n</DEVICE_IO_CARD>". False at the first
        failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** DEF_ID, then per index the counts above 0: "TYPE_<i>_IN", "_INOUT<i>_INOUT",
        "TYPE_<i>_OUT". */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    // --- counts ---

    /** Set one count of an index (0 to 11) of a configurable card. False, with a log line and
        nothing changed, for a card without board or with a fixed board, or when the side
        would hold more than 256 points; false for an index out of range. */
    bool KsetCustomInputPointsForType (int index, int count);
    bool KsetCustomInputOutputPointsForType (int index, int count);
    bool KsetCustomOutputPointsForType (int index, int count);

    /** All 36 counts at once (12 per array) for a configurable card, with no limit; the
        totals follow. False, with a log line, for a card without board or with a fixed one. */
    bool KsetCustomCardConfig (const std::array<int, kNumPointTypeIndices>& inputs,
                               const std::array<int, kNumPointTypeIndices>& inOuts,
                               const std::array<int, kNumPointTypeIndices>& outputs);

    /** The count of an index; 0 out of range. */
    int KgetInputPointsForType (int index) const noexcept;
    int KgetInputOutputPointsForType (int index) const noexcept;
    int KgetOutputPointsForType (int index) const noexcept;

    /** The count of an index for a direction: 0 input, 1 output, 2 in-out. */
    int KgetPointsForType (int index, int direction) const noexcept;

    /** Inputs plus in-outs, and outputs. */
    int KgetInputTotal() const noexcept { return inputTotal; }
    int KgetOutputTotal() const noexcept { return outputTotal; }

    /** The point type code (KIOPointType) of a card point-type index; -1 out of range. */
    static int KgetPointTypeOfIndex (int index) noexcept;

    // --- what the card says of its board ---

    /** The board's label of point `index` of a point type code and direction (0 input,
        1 output, 2 in-out) in group 3; empty when it has none or without board. */
    juce::String KgetPointLabel (int pointType, int direction, int index) const;

    /** DESC; SKU when set, else DESC. Empty without board. */
    juce::String KgetCardDescription() const;
    juce::String KgetCardDisplayName() const;

    /** A board exists and is not IOFIX. */
    bool KisConfigurable() const noexcept;

    /** CARD_MODULE_ID, 9999999 without board. */
    int KgetCardModuleID() const noexcept;

    /** MIN_NUM_OF_POINTS and NUM_OF_POINTS, 0 without board. */
    int KgetMinNumOfPoints() const noexcept;
    int KgetMaxNumOfPoints() const noexcept;

    /** A board exists and its minimum and maximum point counts differ. */
    bool KisPointCountSelectable() const noexcept;

    /** The board's selectable point counts and their texts; empty without board. */
    const juce::Array<int>& KgetPointCountList() const noexcept;
    const juce::StringArray& KgetPointCountTexts() const noexcept;

    /** SUPPORT_RATE, 0 without board. */
    int KgetSupportRate() const noexcept;

    /** Whether the card serves a sample-rate mode: its board's SUPPORT_RATE is 4 or the mode;
        a card without board serves mode 0 only. */
    bool KsupportsSampleRateMode (int mode) const noexcept;

    /** The board, or null. */
    const KIOBoardDefinition* KgetBoard() const noexcept { return board; }

private:
    using Counts = std::array<int, kNumPointTypeIndices>;

    bool ksetCustomCount (Counts& counts, int& total, int index, int count, const char* operation, const char* sideText);
    void kupdateTotals() noexcept;

    const KIOBoardDefinition* board;
    int inputTotal = 0;
    int outputTotal = 0;
    Counts inputCounts {};
    Counts inOutCounts {};
    Counts outputCounts {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceIOCard)
};
