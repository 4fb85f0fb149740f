/*
 * Turns the card attributes of a device element into ready-made lists of choices, one list per
 * slot and sample-rate index, plus one per rate for the Dante card. Loading runs the base layer
 * first, then reads the plain attributes, and calls the slot and Dante readers at the points where
 * the fields they depend on are already set. Both readers look boards up by name, filter them by
 * rate and store names, codes and descriptions, not board pointers. The getters then just index
 * the stored arrays, so a board library filled after the load does not change them.
 */
#include "definitions/KCardBasedDeviceDefinition.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KIOBoardDefinition.h"

namespace
{
    constexpr int kFirstEntryCode = 1;
    constexpr int kFirstTokenCode = 2;
    constexpr juce::uint16 kUserDefinedBootID = 0x4001;

    // The getters return references, so an out-of-range request needs an object that outlives the
    // call. The function-local static gives one shared, permanently empty set.
    const KCardOptions& noOptions()
    {
        static const KCardOptions none;
        return none;
    }

    const juce::String& noText()
    {
        static const juce::String none;
        return none;
    }

    // Appends to all three lists together, which keeps entry i of each describing the same choice.
    // Adding to one list alone would shift the descriptions or codes against the names.
    void addOption (KCardOptions& options, const juce::String& name, int code, const juce::String& description)
    {
        options.names.add (name);
        options.codes.add (code);
        options.descriptions.add (description);
    }

    void clear (KCardOptions& options)
    {
        options.names.clear();
        options.descriptions.clear();
        options.codes.clear();
    }

    // A cleared flag writes nothing and still counts as success, so it does not stop the && chain
    // of the save. The result is false when a needed write fails.
    bool writeFlag (juce::OutputStream& stream, const char* name, bool isSet)
    {
        return ! isSet || KDefinitionXml::KwriteAttribute (stream, name, KDefinitionXmlNames::kFlagTrue);
    }

    // Empty text is skipped and reported as success, so an unset field leaves no attribute behind.
    bool writeTextIfSet (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        return value.isEmpty() || KDefinitionXml::KwriteAttribute (stream, name, value);
    }
}

KCardBasedDeviceDefinition::KCardBasedDeviceDefinition (KDefinitionLibraryManager* source)
    : definitionSource (source)
{
}

KCardBasedDeviceDefinition::~KCardBasedDeviceDefinition() = default;

// The choice is made on each call, not in the constructor, so the process-wide manager is first
// asked for when a lookup needs it.
KDefinitionLibraryManager& KCardBasedDeviceDefinition::KgetDefinitionSource() const
{
    return definitionSource != nullptr ? *definitionSource : KDefinitionLibraryManager::KgetInstance();
}

// The cast also filters by kind: a name that belongs to some other definition gives null, just
// like an unknown name, and the callers treat both as no board.
const KIOBoardDefinition* KCardBasedDeviceDefinition::kfindIOBoard (const juce::String& name) const
{
    // An empty token names no board; asking would only log a miss.
    if (name.isEmpty())
        return nullptr;

    return dynamic_cast<const KIOBoardDefinition*> (KgetDefinitionSource().KgetDefinitionByName (name));
}

// When the base layer fails, this returns before touching the fields of this layer, so they keep
// their earlier values.
int KCardBasedDeviceDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    ioCardConfigurable = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIOCardConfigurable);
    ioCardMax = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeIOCardMax, 0);
    masterIOCard = KDefinitionXml::KgetTextAttribute (*element, kAttributeMasterIOCard);
    slotType = KDefinitionXml::KgetTextAttribute (*element, kAttributeSlotType);

    // Needs slotType from the line above, because the common token list is split from it.
    kreadSlots (*element);

    bootID = KDefinitionXml::KgetHexAttribute (*element, kAttributeBootID);
    physicalModel = KDefinitionXml::KgetTextAttribute (*element, kAttributePhysicalModel);
    baseName = KDefinitionXml::KgetTextAttribute (*element, kAttributeBaseName);
    configurationMap = KDefinitionXml::KgetFlagAttribute (*element, kAttributeConfigurationMap);
    controlMap = KDefinitionXml::KgetFlagAttribute (*element, kAttributeControlMap);
    controlDriverType = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeControlDriverType, 0);
    controlProtocol = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeControlProtocol, 9999999);
    danteOptionAvailable = KDefinitionXml::KgetFlagAttribute (*element, kAttributeDanteOptionAvailable);

    // Needs danteOptionAvailable, read just before; with a stale value the option lists would be
    // filled or left empty wrongly.
    kreadDante (*element);

    const auto hardcoded = element->getStringAttribute (kAttributeIOCardHardcode);
    // The flag follows the raw text, not the parsed list, so it records that the attribute was
    // given whatever numbers come out of it.
    hasHardcodedCards = hardcoded.isNotEmpty();
    hardcodedCards = KDefinitionXml::KsplitIntegerList (hardcoded);
    return result;
}

// Rebuilds the options of all slots from scratch. A slot with a fixed card gets that single
// choice; any other slot gets the empty choice followed by the common tokens and then its own.
void KCardBasedDeviceDefinition::kreadSlots (const juce::XmlElement& element)
{
    using namespace KDefinitionXmlNames;

    // The boards of the common slot-type list are the same for every slot; look them up once.
    const auto commonTokens = KDefinitionXml::KsplitListText (slotType, true);
    juce::Array<const KIOBoardDefinition*> commonBoards;
    for (const auto& token : commonTokens)
        commonBoards.add (kfindIOBoard (token));

    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        // The lists are cleared before either branch fills them, so loading again does not append
        // to the choices of the previous load.
        auto& options = slotOptions[(size_t) slot];
        for (auto& rateOptions : options)
            clear (rateOptions);

        // The text is stored in the member and the reference is bound to that stored string, so it
        // stays valid for the rest of the pass.
        const auto& fixedCard = fixedCards[(size_t) slot] = element.getStringAttribute (kAttributeIOCardPrefix + juce::String (slot));

        if (fixedCard.isNotEmpty())
        {
            // A fixed card is offered at every rate, whatever its board supports.
            slotTypeTexts[(size_t) slot] = {};
            const auto* board = kfindIOBoard (fixedCard);
            const auto description = board != nullptr ? board->KgetDescription() : juce::String (kNoCardDescription);
            for (auto& rateOptions : options)
                addOption (rateOptions, fixedCard, kFirstEntryCode, description);
            continue;
        }

        const auto& ownText = slotTypeTexts[(size_t) slot] = element.getStringAttribute (kAttributeSlotTypePrefix + juce::String (slot));
        // Each slot starts from its own copy, since the loop below appends this slot's tokens.
        // Tokens and boards grow in step, a null board included, so index j means the same token
        // in both.
        auto tokens = commonTokens;
        auto boards = commonBoards;
        for (const auto& token : KDefinitionXml::KsplitListText (ownText, true))
        {
            tokens.add (token);
            boards.add (kfindIOBoard (token));
        }

        // With common tokens A and B and own token C, the codes are A 2, B 3 and C 4. If B's board
        // does not support rate 2, that rate lists codes 1, 2 and 4: the gap keeps a code tied to
        // the same token at every rate.
        for (int rate = 0; rate < kNumRateIndices; ++rate)
        {
            auto& rateOptions = options[(size_t) rate];
            // The empty choice comes first at each rate, so a slot without a fixed card has at
            // least one entry even when no board fits.
            addOption (rateOptions, {}, kFirstEntryCode, kNoCardDescription);

            // A token that names no board is left out but keeps its number.
            for (int j = 0; j < tokens.size(); ++j)
                if (const auto* board = boards[j]; board != nullptr && board->KsupportsRate (rate))
                    addOption (rateOptions, tokens[j], j + kFirstTokenCode, board->KgetDescription());
        }
    }
}

// Resolves the default card per rate, which happens whether or not the Dante option is available,
// and then the list of choices, which needs the option.
void KCardBasedDeviceDefinition::kreadDante (const juce::XmlElement& element)
{
    using namespace KDefinitionXmlNames;

    const auto defaultTokens = KDefinitionXml::KsplitListText (element.getStringAttribute (kAttributeDanteDefaultType), true);
    juce::Array<const KIOBoardDefinition*> defaultBoards;
    for (const auto& token : defaultTokens)
        defaultBoards.add (kfindIOBoard (token));

    for (int rate = 0; rate < kNumRateIndices; ++rate)
    {
        // Starts empty, then takes the first token whose board supports the rate, so the order of
        // the list is the preference. With A supporting rates 0 and 1 and B supporting all three,
        // the list A, B gives A, A, B.
        auto& danteDefault = danteDefaults[(size_t) rate];
        danteDefault = {};
        for (int j = 0; j < defaultTokens.size(); ++j)
        {
            if (const auto* board = defaultBoards[j]; board != nullptr && board->KsupportsRate (rate))
            {
                danteDefault = defaultTokens[j];
                break;
            }
        }
    }

    // Cleared before the early return below, so a definition without the Dante option ends with
    // empty lists, not even the "None" entry.
    for (auto& rateOptions : danteOptions)
        clear (rateOptions);

    dante = KDefinitionXml::KgetFlagAttribute (element, kAttributeDante);

    if (! danteOptionAvailable)
        return;

    const auto tokens = KDefinitionXml::KsplitListText (element.getStringAttribute (kAttributeDanteType), true);
    juce::Array<const KIOBoardDefinition*> boards;
    for (const auto& token : tokens)
        boards.add (kfindIOBoard (token));

    for (int rate = 0; rate < kNumRateIndices; ++rate)
    {
        auto& rateOptions = danteOptions[(size_t) rate];
        addOption (rateOptions, {}, kFirstEntryCode, kNoCardDescription);
        for (int j = 0; j < tokens.size(); ++j)
            if (const auto* board = boards[j]; board != nullptr && board->KsupportsRate (rate))
                addOption (rateOptions, tokens[j], j + kFirstTokenCode, board->KgetDescription());
    }
}

// The && chain fixes the order of the attributes and stops at the first failure; what was written
// before it stays in the stream. The boot ID is padded to four hex digits, so 0x12 is written as
// "0x0012".
bool KCardBasedDeviceDefinition::KsaveXMLAttribute (juce::OutputStream& stream) const
{
    using namespace KDefinitionXmlNames;

    return Base::KsaveXMLAttribute (stream)
        && writeTextIfSet (stream, kAttributeMasterIOCard, masterIOCard)
        && KDefinitionXml::KwriteAttribute (stream, kAttributeBootID, "0x" + juce::String::toHexString ((int) bootID).paddedLeft ('0', 4))
        && writeTextIfSet (stream, kAttributePhysicalModel, physicalModel)
        && writeTextIfSet (stream, kAttributeBaseName, baseName)
        && writeFlag (stream, kAttributeConfigurationMap, configurationMap)
        && writeFlag (stream, kAttributeControlMap, controlMap)
        && KDefinitionXml::KwriteAttribute (stream, kAttributeControlDriverType, juce::String (controlDriverType))
        && KDefinitionXml::KwriteAttribute (stream, kAttributeControlProtocol, juce::String (controlProtocol))
        && writeFlag (stream, kAttributeDante, dante);
}

// The base layer copies first, whatever the target is. The fields of this layer follow when the
// target is card-based too.
void KCardBasedDeviceDefinition::KcopyDefinition (KObjectDefinition* target) const
{
    Base::KcopyDefinition (target);

    // A target of another kind ends here with the base fields alone, and copying onto itself has
    // nothing left to do. definitionSource is not among the copied fields, so the target keeps its
    // own manager.
    auto* other = dynamic_cast<KCardBasedDeviceDefinition*> (target);
    if (other == nullptr || other == this)
        return;

    other->ioCardConfigurable = ioCardConfigurable;
    other->ioCardMax = ioCardMax;
    other->masterIOCard = masterIOCard;
    other->slotType = slotType;
    other->hasHardcodedCards = hasHardcodedCards;
    other->hardcodedCards = hardcodedCards;
    other->dante = dante;
    other->danteOptionAvailable = danteOptionAvailable;
    other->bootID = bootID;
    other->physicalModel = physicalModel;
    other->baseName = baseName;
    other->configurationMap = configurationMap;
    other->controlMap = controlMap;
    other->controlDriverType = controlDriverType;
    other->controlProtocol = controlProtocol;
    other->fixedCards = fixedCards;
    other->slotTypeTexts = slotTypeTexts;
    other->slotOptions = slotOptions;
    other->danteDefaults = danteDefaults;
    other->danteOptions = danteOptions;
}

// Sets the defaults of a user-defined device on top of the base reset. Slot, card-list and Dante
// fields are not assigned here.
void KCardBasedDeviceDefinition::KresetDefinition()
{
    Base::KresetDefinition();
    configurationMap = false;
    controlMap = true;
    bootID = kUserDefinedBootID;
    controlDriverType = 1;
    // Read after the base reset, so the protocol takes the ID that the base layer leaves in place.
    controlProtocol = KgetID();
    masterIOCard = KDefinitionXmlNames::kCustomMasterCard;
}

// Overwrites whatever loading, a reset or KsetConfigurationMap put there, so a value set by hand
// lasts until the next call.
void KCardBasedDeviceDefinition::KupdateDerivedSettings()
{
    configurationMap = dante;
}

// Both indices are checked before the casts to size_t; a negative index would otherwise become a
// huge one. The reference points into this object and its contents change with the next load.
const KCardOptions& KCardBasedDeviceDefinition::KgetSlotOptions (int slot, int rateIndex) const
{
    if (slot < 0 || slot >= kNumSlots || rateIndex < 0 || rateIndex >= kNumRateIndices)
        return noOptions();

    return slotOptions[(size_t) slot][(size_t) rateIndex];
}

const KCardOptions& KCardBasedDeviceDefinition::KgetDanteOptions (int rateIndex) const
{
    if (rateIndex < 0 || rateIndex >= kNumRateIndices)
        return noOptions();

    return danteOptions[(size_t) rateIndex];
}

// Empty text has two meanings here: an index outside 0 to 2, or a rate that no default board
// supports.
const juce::String& KCardBasedDeviceDefinition::KgetDanteDefault (int rateIndex) const
{
    if (rateIndex < 0 || rateIndex >= kNumRateIndices)
        return noText();

    return danteDefaults[(size_t) rateIndex];
}

const juce::String& KCardBasedDeviceDefinition::KgetFixedCard (int slot) const
{
    if (slot < 0 || slot >= kNumSlots)
        return noText();

    return fixedCards[(size_t) slot];
}

// Also empty for a slot with a fixed card, because loading clears the text there.
const juce::String& KCardBasedDeviceDefinition::KgetSlotTypeText (int slot) const
{
    if (slot < 0 || slot >= kNumSlots)
        return noText();

    return slotTypeTexts[(size_t) slot];
}
