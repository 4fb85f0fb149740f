#pragma once

#include "definitions/KConnectivityObjectDefinition.h"

/** One IO card a card-based device can hold, or the fixed IO of another maker's device: its
    IO points (the connectivity layer), whether they are fixed, whether it is a master board,
    the card module that stands for it in a schematic, its point counts, the sample rate it
    works at, the boards that belong with it and its order code. Owned by the IO board
    library; loaded on the message thread, read from any thread afterwards. Saving, copying
    and resetting are the manufacturer layer's. */
class KIOBoardDefinition : public KConnectivityObjectDefinition
{
public:
    /** SUPPORT_RATE of a board that works at every sample rate. */
    static constexpr int kEveryRate = 4;

    KIOBoardDefinition();
    ~KIOBoardDefinition() override;

    /** The connectivity layer; when it succeeds, IOFIX, MASTER, CARD_MODULE_ID (default
        9999999), NUM_OF_POINTS, MIN_NUM_OF_POINTS (default NUM_OF_POINTS), SUPPORT_RATE
        (default 4), AFFELIATES, SKU and the point-count choices. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    bool KisIOFixed() const noexcept { return ioFixed; }
    bool KisMaster() const noexcept { return master; }
    int KgetCardModuleID() const noexcept { return cardModuleID; }
    int KgetNumberOfPoints() const noexcept { return numberOfPoints; }
    int KgetMinNumberOfPoints() const noexcept { return minNumberOfPoints; }
    int KgetSupportRate() const noexcept { return supportRate; }

    /** Whether the board is offered at a sample-rate index: SUPPORT_RATE 4 or that index. */
    bool KsupportsRate (int rateIndex) const noexcept { return supportRate == kEveryRate || supportRate == rateIndex; }

    const juce::Array<int>& KgetAffiliates() const noexcept { return affiliates; }
    const juce::String& KgetSKU() const noexcept { return sku; }

    /** SKU when it is not empty, else DESC. */
    const juce::String& KgetOrderText() const noexcept;

    /** MIN_NUM_OF_POINTS to NUM_OF_POINTS when the minimum is not 0 and below the count;
        empty otherwise. The same as decimal texts. */
    const juce::Array<int>& KgetPointCountChoices() const noexcept { return pointCountChoices; }
    const juce::StringArray& KgetPointCountTexts() const noexcept { return pointCountTexts; }

private:
    using Base = KConnectivityObjectDefinition;

    bool ioFixed = false;
    bool master = false;
    int cardModuleID = 9999999;
    int numberOfPoints = 0;
    int minNumberOfPoints = 0;
    int supportRate = kEveryRate;
    juce::Array<int> affiliates;
    juce::String sku;
    juce::Array<int> pointCountChoices;
    juce::StringArray pointCountTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIOBoardDefinition)
};
