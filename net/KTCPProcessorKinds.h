#pragma once

#include "net/KTCPProcessor.h"

/** The framings a stream server gives its connections, chosen by the server's processor
    type. Each kind hands every whole frame to the server's listeners and writes back the
    reply they leave; bytes that belong to no frame are dropped and reading goes on, and a
    frame larger than the kind's maximum loses the buffered bytes with a level-1 line. */

/** Type 4, the control-logic blocks' framing: the bytes of one read (up to 1024) are one
    message. */
class KTCPControllerProcessor : public KTCPProcessor
{
public:
    using KTCPProcessor::KTCPProcessor;
    ~KTCPControllerProcessor() override;

    void run() override;
};

/** Type 1, the device text protocol: a frame runs from ESC to the next CR. Blocks start at
    1024 bytes; the input block doubles while it is full without a CR, up to the text frame
    maximum. */
class KTCPPembraProcessor : public KTCPProcessor
{
public:
    using KTCPProcessor::KTCPProcessor;
    ~KTCPPembraProcessor() override;

    void run() override;
};

/** Type 5, the text protocol as 3rd-party controllers send it: CRs between frames are
    skipped, and a frame runs from the first other byte to the next CR. Blocks as the text
    protocol's. */
class KTCPPembra3rdPartyControlProcessor : public KTCPProcessor
{
public:
    using KTCPProcessor::KTCPProcessor;
    ~KTCPPembra3rdPartyControlProcessor() override;

    void run() override;
};

/** Type 0 and every type without a kind of its own, the device binary protocol: 0x04, the
    length (16 bits, or 32 bits at bytes 21 to 24 when the 16 bits are 0xFFFF), and 0x05 as
    the frame's last byte. Blocks start at 2048 bytes; the input block is enlarged to the
    announced frame size, up to the binary frame maximum. */
class KTCPCalvoriaProcessor : public KTCPProcessor
{
public:
    using KTCPProcessor::KTCPProcessor;
    ~KTCPCalvoriaProcessor() override;

    void run() override;
};
