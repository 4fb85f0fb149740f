#pragma once

#include "net/KFraming.h"

class KGenericProtocolDescription;

/** The framing that a protocol description gives its messages on every socket they are
    received on: its frame type with its start and stop bytes. */
KFramingParameters KframingOf (const KGenericProtocolDescription& description);
