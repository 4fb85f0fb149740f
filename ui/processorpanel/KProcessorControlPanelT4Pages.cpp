#include "ui/processorpanel/KProcessorControlPanelT4.h"

// The builders of the pages. A page whose builder is empty shows an empty content component:
// the editor makes no such page yet (the strip, processing, dynamic equaliser, compressor,
// limiter and FIR pages have no items of their own).

void KProcessorControlPanelT4::KbuildInputChannelPage() {}
void KProcessorControlPanelT4::KbuildCompressorPage() {}
void KProcessorControlPanelT4::KbuildOutputChannelSection() {}
void KProcessorControlPanelT4::KbuildOutputStripPage() {}
void KProcessorControlPanelT4::KbuildOutputProcessingPage() {}
void KProcessorControlPanelT4::KbuildDynamicEQPage() {}
void KProcessorControlPanelT4::KbuildRMSCompressorPage() {}
void KProcessorControlPanelT4::KbuildLimiterPage() {}
void KProcessorControlPanelT4::KbuildFIRPage() {}
void KProcessorControlPanelT4::KbuildPresetSection() {}
