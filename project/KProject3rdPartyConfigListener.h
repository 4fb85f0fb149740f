#pragma once

/** Told when the set of 3rd-party controls of one of the project's DSP devices changed, so
    that the project editor panel can refresh its list. Message thread. */
class KProject3rdPartyConfigListener
{
public:
    virtual ~KProject3rdPartyConfigListener() = default;

    virtual void KthirdPartyConfigChanged() = 0;
};
