#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/** The parameter page map of one device's web compile: for every parameter that a control
    of a web page is bound to, the indexes of the pages that show it. The controls fill it
    while they write their web entries and the web-server configuration pass takes the
    entries out; sizable components only pass it on.

    A parameter is named by its text, the device's physical ID in unsigned decimal, a colon
    and the parameter key in signed decimal. The text's 32-bit hash picks the bucket, but an
    entry is found by the whole text, so two parameters whose texts share a hash keep entries
    of their own. A page set iterates like the framework's hash map of page indexes (ascending
    for fewer than 101 pages), which is the order the device reads the pages in.
    Message thread. */
class KWebParameterPageMap
{
public:
    using HashFunction = std::function<int (const juce::String&)>;

    /** The framework's string hash picks the buckets. */
    KWebParameterPageMap();

    /** Another hash picks the buckets; for tests that make two texts collide. */
    explicit KWebParameterPageMap (HashFunction hashFunction);

    ~KWebParameterPageMap();

    /** The text that names a parameter: device ID, ':', parameter key. */
    static juce::String KgetParameterText (juce::uint64 devicePhysicalID, juce::int64 parameterKey);

    /** Adds the page to the parameter's set, making the entry when it has none; a page the
        set already holds is not added again. */
    void KaddPage (const juce::String& parameter, int pageIndex);

    /** Takes the parameter's entry out of the map and gives its pages in the set's order;
        false, with the list emptied, when the map holds no entry for it. */
    bool KtakePages (const juce::String& parameter, juce::Array<int>& pages);

    /** The parameter's pages, without taking them; empty when it has no entry. */
    juce::Array<int> KgetPages (const juce::String& parameter) const;

    bool Kcontains (const juce::String& parameter) const;
    int KgetNumParameters() const noexcept { return numParameters; }
    bool KisEmpty() const noexcept { return numParameters == 0; }
    void Kclear();

private:
    struct Entry;

    Entry* kfind (const juce::String& parameter) const;

    HashFunction hash;
    std::map<int, std::vector<std::unique_ptr<Entry>>> buckets;
    int numParameters = 0;

    JUCE_DECLARE_NON_COPYABLE (KWebParameterPageMap)
};
