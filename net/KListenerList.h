#pragma once

// The list moved to foundation/ so that every layer can use it.
#include "foundation/KListenerList.h"
