/*
 * Defines the one shared pointer behind the header's extern declaration, initially null.
 */
#include "dsp/KUniqueLogicIOBufferID.h"

KUniqueLogicIOBufferID* gActiveLogicIOBufferID = nullptr;
