#include "ui/processorpanel/KProcessorControlPanelT4.h"

// The builders of the pages the editor does not make: the output strip, processing, dynamic
// equaliser, RMS compressor, limiter and FIR pages have no items of their own, so such a page
// shows an empty content component.

void KProcessorControlPanelT4::KbuildOutputStripPage() {}
void KProcessorControlPanelT4::KbuildOutputProcessingPage() {}
void KProcessorControlPanelT4::KbuildDynamicEQPage() {}
void KProcessorControlPanelT4::KbuildRMSCompressorPage() {}
void KProcessorControlPanelT4::KbuildLimiterPage() {}
void KProcessorControlPanelT4::KbuildFIRPage() {}
