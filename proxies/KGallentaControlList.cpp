/*
 * Walks a parsed module and control list and hands each control's names and offset count to a
 * callback. A size is first read as a 64-bit number and cut to the maximum afterwards, so the
 * callback gets a count from 0 to 4096 that fits an int.
 */
#include "proxies/KGallentaControlList.h"

#include "foundation/KLogger.h"

namespace
{
    constexpr juce::int64 gallentaHugeSize = 1000000000000000000LL;
}

juce::int64 KGallentaControlList::KreadControlSize (const juce::var& size)
{
    if (size.isInt() || size.isInt64())
        return (juce::int64) size;
    if (size.isDouble())
    {
        const auto number = (double) size;
        // Written as a negated test so that NaN, which fails every comparison, ends here along
        // with negative numbers.
        if (! (number >= 0.0))
            return 0;
        // Converting a double outside the 64-bit range is undefined, so 1e18 and above, infinity
        // included, become the huge value before the cast.
        return number >= (double) gallentaHugeSize ? gallentaHugeSize : (juce::int64) number;
    }
    if (size.isString())
    {
        const auto text = size.toString().trim();
        if (text.isEmpty() || ! text.containsOnly ("0123456789"))
            return 0;
        // Up to 17 digits fit the 64-bit type: "5000" is read as 5000.
        return text.length() < 18 ? text.getLargeIntValue() : gallentaHugeSize;
    }
    return 0;
}

void KGallentaControlList::KforEachControl (const juce::var& list,
                                            const std::function<void (const juce::String&, const juce::String&, int)>& visit)
{
    const auto* modules = list.getArray();
    if (modules == nullptr)
        return;

    for (const auto& module : *modules)
    {
        const auto moduleName = module.getProperty ("mod_name", {}).toString();
        const auto* controls = module.getProperty ("ctrlList", {}).getArray();
        if (controls == nullptr)
            continue;

        for (const auto& control : *controls)
        {
            const auto controlName = control.getProperty ("ctrl_name", {}).toString();
            auto count = KreadControlSize (control.getProperty ("size", {}));
            if (count > kMaximumControlSize)
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KGallentaDSPDeviceProxy->kcreateDSPProxiesFromControlList: control size "
                                                          + juce::String (count) + " above the maximum of "
                                                          + juce::String (kMaximumControlSize) + " : " + moduleName + "/" + controlName);
                count = kMaximumControlSize;
            }
            // A size of -3 becomes 0 here: the control is still visited, but without offsets.
            visit (moduleName, controlName, (int) juce::jmax ((juce::int64) 0, count));
        }
    }
}
