#pragma once

/** A Dante setup screen that shows a device's Dante details: told when they changed. The
    Dante connection-detail device keeps the list and calls it on the message thread. */
class KDanteDetailListener
{
public:
    virtual ~KDanteDetailListener() = default;

    virtual void KdanteDetailModifiedHandler() = 0;
};
