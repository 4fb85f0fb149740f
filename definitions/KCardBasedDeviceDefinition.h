#pragma once

#include "definitions/KDragableDefinition.h"

#include <array>

class KDefinitionLibraryManager;
class KIOBoardDefinition;

/** The card choices of one slot (or of the Dante card) at one sample-rate index: entry i of
    the three lists describes one choice. Code 1 is the first entry (the fixed card or the
    empty choice "None"); code j + 2 is the card of token j of the list it came from. */
struct KCardOptions
{
    juce::StringArray names;
    juce::StringArray descriptions;
    juce::Array<int> codes;
};

/** A device whose audio and control hardware is made of IO cards in numbered slots. For each
    of 24 slots and each of the three sample-rate indices (0 "48KHz", 1 "96KHz", 2 "192KHz";
    KUtility::KgetSampleRateName) it resolves once, while it loads, the cards the slot may
    hold, and does the same for the Dante card; it also carries the boot ID, the control map
    and protocol and the Dante settings. The base of the Pembra device and Lua driver definitions.

    Loading looks IO boards up by name through a definition library manager (by default the
    process-wide one; the owning library passes its own), so the IO board library must be
    filled first. Owned by its kind library; loaded on the message thread, read from any
    thread afterwards. */
class KCardBasedDeviceDefinition : public KDragableDefinition
{
public:
    static constexpr int kNumSlots = 24;
    static constexpr int kNumRateIndices = 3;

    /** definitionSource: where IO boards (and the subclasses' links) are looked up while
        loading; null for the process-wide manager. Not owned; it must outlive every load. */
    explicit KCardBasedDeviceDefinition (KDefinitionLibraryManager* definitionSource = nullptr);
    ~KCardBasedDeviceDefinition() override;

    /** The dragable layer; when it succeeds, the card, slot, boot-ID, control and Dante
        attributes, resolving every slot's and the Dante card's options against the IO boards.
        A card name that names no IO board is no error. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    /** The manufacturer layer's attributes, then MASTER_IO_CARD (when set), BOOT_ID
        ("0x%04x"), PHYSICAL_MODEL and BASE_NAME (when set), CONF_MAP and CTL_MAP ("TRUE", when
        set), CTL_DRIVER_TYPE, CTL_PCOL and DANTE ("TRUE", when set). False at the first
        failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) const override;

    /** The manufacturer layer's fields; into a card-based target also the card, slot,
        boot-ID, control and Dante fields with every resolved list (not the palette data). */
    void KcopyDefinition (KObjectDefinition* target) const override;

    /** The manufacturer layer's reset, then CONF_MAP false, CTL_MAP true, BOOT_ID 0x4001,
        CTL_DRIVER_TYPE 1, CTL_PCOL the definition's own ID and MASTER_IO_CARD
        "CARD_CUSTOM_MASTER". */
    void KresetDefinition() override;

    /** CONF_MAP follows DANTE. */
    void KupdateDerivedSettings() override;

    /** The options of a slot (0 to 23) at a rate index (0 to 2); empty lists out of range. */
    const KCardOptions& KgetSlotOptions (int slot, int rateIndex) const;

    /** The Dante card options at a rate index; empty lists out of range or without
        DANTE_OPTION_AVAILABLE. */
    const KCardOptions& KgetDanteOptions (int rateIndex) const;

    /** The default Dante card at a rate index; empty when none fits or out of range. */
    const juce::String& KgetDanteDefault (int rateIndex) const;

    /** IOCARD_ + slot; empty when none or out of range. */
    const juce::String& KgetFixedCard (int slot) const;

    /** SLOT_TYPE_ + slot as read (slots with a fixed card do not read it). */
    const juce::String& KgetSlotTypeText (int slot) const;

    juce::uint16 KgetBootID() const noexcept { return bootID; }
    bool KisIOCardConfigurable() const noexcept { return ioCardConfigurable; }
    int KgetIOCardMax() const noexcept { return ioCardMax; }
    const juce::String& KgetMasterIOCard() const noexcept { return masterIOCard; }
    const juce::String& KgetSlotType() const noexcept { return slotType; }
    bool KisDanteOptionAvailable() const noexcept { return danteOptionAvailable; }
    bool KhasHardcodedCards() const noexcept { return hasHardcodedCards; }
    const juce::Array<int>& KgetHardcodedCards() const noexcept { return hardcodedCards; }
    const juce::String& KgetPhysicalModel() const noexcept { return physicalModel; }
    const juce::String& KgetBaseName() const noexcept { return baseName; }
    bool KhasConfigurationMap() const noexcept { return configurationMap; }
    bool KhasControlMap() const noexcept { return controlMap; }
    int KgetControlDriverType() const noexcept { return controlDriverType; }
    int KgetControlProtocol() const noexcept { return controlProtocol; }
    bool KisDante() const noexcept { return dante; }

    void KsetConfigurationMap (bool shouldHaveMap) noexcept { configurationMap = shouldHaveMap; }
    void KsetControlProtocol (int protocol) noexcept { controlProtocol = protocol; }

protected:
    /** The manager this definition looks other definitions up in while it loads. */
    KDefinitionLibraryManager& KgetDefinitionSource() const;

private:
    using Base = KDragableDefinition;
    using RateOptions = std::array<KCardOptions, kNumRateIndices>;

    const KIOBoardDefinition* kfindIOBoard (const juce::String& name) const;
    void kreadSlots (const juce::XmlElement& element);
    void kreadDante (const juce::XmlElement& element);

    KDefinitionLibraryManager* definitionSource;

    juce::uint16 bootID = 0;
    bool ioCardConfigurable = false;
    int ioCardMax = 0;
    juce::String masterIOCard;
    std::array<juce::String, kNumSlots> fixedCards;
    juce::String slotType;
    std::array<juce::String, kNumSlots> slotTypeTexts;
    bool danteOptionAvailable = false;
    std::array<juce::String, kNumRateIndices> danteDefaults;
    std::array<RateOptions, kNumSlots> slotOptions;
    bool hasHardcodedCards = false;
    juce::Array<int> hardcodedCards;
    RateOptions danteOptions;
    juce::String physicalModel;
    juce::String baseName;
    bool configurationMap = false;
    bool controlMap = false;
    int controlDriverType = 0;
    int controlProtocol = 9999999;
    bool dante = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCardBasedDeviceDefinition)
};
