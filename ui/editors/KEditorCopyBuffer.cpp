/*
 * Holds the copied entries and the paste counter as file-local state behind plain accessors;
 * clearing resets both, so they start afresh together.
 */
#include "ui/editors/KEditorCopyBuffer.h"

namespace
{
    std::vector<KEditorCopyBuffer::KEntry> entries;
    int pasteCounter = 1;
}

namespace KEditorCopyBuffer
{
    std::vector<KEntry>& KgetEntries() { return entries; }
    bool KisEmpty() { return entries.empty(); }
    int KgetPasteCounter() { return pasteCounter; }
    void KsetPasteCounter (int counter) { pasteCounter = counter; }

    void KclearCopyBuffer()
    {
        entries.clear();
        pasteCounter = 1;
    }
}
