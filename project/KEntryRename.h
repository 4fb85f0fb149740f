#pragma once

#include "foundation/KLocalizedText.h"
#include "model/KNamedComponent.h"
#include "project/KBaseContainer.h"

namespace KProjectEntries
{
    inline constexpr int kRenameEmptyNameRow = 274;

    /** Renames an entry of the container through its name registry: the same name is no
        change; an empty name or one the registry would alter is refused with its message
        row. A renamed entry marks the document modified. */
    inline bool KrenameEntry (KBaseContainer& container, KNamedComponent& entry, const juce::String& newName,
                              int nameUsedRow, juce::String& message)
    {
        if (newName.isEmpty())
        {
            message = KUtility::KgetLocalizedMessageText (kRenameEmptyNameRow);
            return false;
        }

        if (newName == entry.KgetName())
            return true;

        if (container.KgetUniqueChildName (newName) != newName || ! entry.KreplaceName (newName))
        {
            message = KUtility::KgetLocalizedMessageText (nameUsedRow);
            return false;
        }

        entry.KsetModifiedAndNotifyParent (true);
        return true;
    }
}
