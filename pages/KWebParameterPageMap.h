#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>

/** The parameter page map of one device's web compile: for every parameter that a control
    of a web page is bound to (by the hash of its device and parameter key), the indexes of
    the pages that show it. The controls fill it while they write their web entries and the
    web-server configuration pass takes the entries out; sizable components only pass it on.
    Message thread. */
class KWebParameterPageMap
{
public:
    KWebParameterPageMap() = default;

    std::map<int, std::set<int>> pagesByParameter;

private:
    JUCE_DECLARE_NON_COPYABLE (KWebParameterPageMap)
};
