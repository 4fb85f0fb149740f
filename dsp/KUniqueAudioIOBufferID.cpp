/*
 * Defines the one shared pointer behind the header's extern declaration, initially null.
 */
#include "dsp/KUniqueAudioIOBufferID.h"

KUniqueAudioIOBufferID* gActiveAudioIOBufferID = nullptr;
