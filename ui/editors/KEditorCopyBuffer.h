#pragma once

#include "model/KBaseObject.h"

#include <memory>
#include <vector>

/** The editors' process-wide copy buffer: clones without parent of the last copied
    selection, each with the container-kind mask of the container it was copied from (a paste
    goes only where a container of such a kind takes it), and the paste counter that spreads
    repeated pastes. Survives closing and opening projects; the console clears it at exit.
    Message thread only. */
namespace KEditorCopyBuffer
{
    struct KEntry
    {
        std::unique_ptr<KBaseObject> object;
        int placementMask = 0;
    };

    std::vector<KEntry>& KgetEntries();
    bool KisEmpty();
    /** 1 after every copy, one more after every paste. */
    int KgetPasteCounter();
    void KsetPasteCounter (int counter);
    /** Deletes the buffered objects and sets the counter to 1. */
    void KclearCopyBuffer();
}
