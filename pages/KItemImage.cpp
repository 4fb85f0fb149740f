#include "pages/KItemImage.h"

#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "foundation/KByteBlocks.h"
#include "foundation/KLocalizedText.h"

namespace
{
    constexpr int itemImageMessageEmptyImage = 84;
}

KItemImage& KItemImage::operator= (const KItemImage& other)
{
    KUtility::KcopyBytes (data, other.data);
    name = other.name;
    systemImage = other.systemImage;
    return *this;
}

bool KItemImage::KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    // An item without a picture has nothing to carry into the load; renaming it would change
    // the project on every compile.
    if (name.isEmpty() && data.isEmpty())
        return true;

    if (name.isNotEmpty() && data.isEmpty())
    {
        if (warningFlag == 0)
            warningFlag = 1;

        warningText << KUtility::KgetLocalizedMessageText (itemImageMessageEmptyImage) << name << "\n";
        return true;
    }

    name = config.KaddPanelImage (KgetPanelImageEntry (data));
    systemImage = true;
    return true;
}

juce::String KItemImage::KgetPanelImageEntry (const juce::MemoryBlock& bytes)
{
    return bytes.toBase64Encoding();
}
