#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class KCompilableComponent;
class KLink;

/** The loops of modules that feed each other and that the compile of their schematic cannot
    sequence: a module takes its hop count only once every connected input has been handed
    one by the module holding the link into it, so modules on a loop that runs through no
    signal source (a feedback module is one) never take one. A signal output is placed last
    whatever its inputs, so a loop that holds signal outputs alone fails nothing and is no
    loop here. Found as the DSP and the control-logic compile walk a schematic: from the
    module that holds a link (the owner of its output point) to the module the link feeds.
    Message thread; the modules are read, never changed. */
namespace KCompilableLoops
{
    /** Message row of the line a refused compile gives for a loop. */
    inline constexpr int kMessageLoopNotCompiled = 538;

    /** One loop: modules[i] feeds modules[i + 1] through links[i], and the last module feeds
        the first through the last link. Nothing is owned. */
    struct KLoop
    {
        juce::Array<KCompilableComponent*> modules;
        juce::Array<KLink*> links;

        /** The first link of the loop that the module holding it does not name as its source:
            the editor draws it from the module it names (or not at all), so the loop shows
            nowhere in the editor and cannot be mended there. Null when every link of the loop
            leaves the module that holds it. */
        KLink* hiddenLink = nullptr;
        KCompilableComponent* hiddenLinkHolder = nullptr;
    };

    /** The loops that keep the modules (a schematic's compilable children, in child order)
        from being sequenced, each told once: one loop of each group of modules that reach
        one another, through the link the editor does not show when the group has one. The
        groups come in the order of their first module, and a loop begins at the module that
        comes first of it (at the holder of its hidden link when it has one). Empty when every
        module that is no signal output takes its hop count. Linear in modules and links,
        but for one walk per loop told. */
    std::vector<KLoop> KfindLoops (const juce::Array<KCompilableComponent*>& modules);

    /** The loop in the user's words, each module by its NAME in double quotes, back to the
        first: place: "A" -> "B" -> "A" (without "place: " when the place is empty). */
    juce::String KdescribeLoop (const KLoop& loop, const juce::String& place);

    /** Each loop described at the place, in order. */
    juce::StringArray KdescribeLoops (const std::vector<KLoop>& loops, const juce::String& place);

    /** A link as the editor shows it: "source" -> "destination", by the NAMEs of the modules
        it names; a number stands for a module it names that is not there. */
    juce::String KdescribeLink (const KLink& link);

    /** What a refused compile reports of the loops: for each, message row 538 and the loop
        described at the place, on a line of its own. Empty without loops. */
    juce::String KgetCompileRefusal (const std::vector<KLoop>& loops, const juce::String& place);
}
