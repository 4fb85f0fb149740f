#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The module and control list a Gallenta processor answers (parsed JSON, which the device
    writes): an array of modules, each with "mod_name" and an array "ctrlList" of controls,
    each with "ctrl_name" and "size", the number of the control's offsets (a number or a
    decimal text). */
namespace KGallentaControlList
{
    /** More offsets than this in one control are not followed: a device cannot make the
        console loop over billions of them. */
    constexpr int kMaximumControlSize = 4096;

    /** A control's "size" as the device wrote it: a number, or a decimal text; 0 for anything
        else. Read wide, and a longer text counts as huge, so that a huge size is seen as one
        rather than wrapping around; a negative number stays negative. */
    juce::int64 KreadControlSize (const juce::var& size);

    /** Calls visit (module name, control name, offset count) for every control, in order. A
        list or "ctrlList" that is not an array is passed over; a missing name is empty; a
        missing or unreadable size is 0; a size above the maximum is cut to it, with a
        level-1 line. */
    void KforEachControl (const juce::var& list,
                          const std::function<void (const juce::String& module, const juce::String& control, int count)>& visit);
}
