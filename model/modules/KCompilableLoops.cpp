#include "model/modules/KCompilableLoops.h"

#include "foundation/KLocalizedText.h"
#include "model/io/KCompilableIO.h"
#include "model/io/KLink.h"
#include "model/modules/KCompilableComponent.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace
{
    /** A link as the hop-count pass follows it: from the module that holds it to one input of
        the module it feeds. */
    struct LoopsHandOver
    {
        int holder = 0;
        int destination = 0;
        int input = 0;
        KLink* link = nullptr;
    };

    using LoopsPath = std::vector<const LoopsHandOver*>;

    /** The schematic as the hop-count pass reads it, and what the pass makes of it. */
    class LoopsGraph
    {
    public:
        explicit LoopsGraph (const juce::Array<KCompilableComponent*>& modulesToRead)
            : modules (modulesToRead), count ((size_t) modulesToRead.size()),
              from (count), into (count), waitsFor (count), given (count), counted (count, false)
        {
            for (int i = 0; i < modules.size(); ++i)
                indexOf.emplace (modules.getUnchecked (i), i);

            for (size_t i = 0; i < count; ++i)
                read (i);

            passHopCounts();
        }

        /** The loops in the order of their first module, as KfindLoops tells them. */
        std::vector<KCompilableLoops::KLoop> findLoops()
        {
            // A module that takes no hop count fails the sequence unless it is a signal output,
            // which is placed last whatever its inputs.
            std::vector<bool> upstream (count, false);
            std::deque<size_t> next;
            for (size_t i = 0; i < count; ++i)
                if (! counted[i] && ! modules.getUnchecked ((int) i)->KisSignalOutput())
                {
                    upstream[i] = true;
                    next.push_back (i);
                }

            if (next.empty())
                return {};

            // Only what keeps such a module waiting is told: the modules before it that take no
            // hop count either, along the links that never hand one over.
            while (! next.empty())
            {
                const auto module = next.front();
                next.pop_front();
                for (const auto& handOver : into[module])
                    if (isWaiting (handOver) && ! upstream[(size_t) handOver.holder])
                    {
                        upstream[(size_t) handOver.holder] = true;
                        next.push_back ((size_t) handOver.holder);
                    }
            }

            const auto groups = findGroups (upstream);
            std::vector<int> groupOf (count, -1);
            for (size_t i = 0; i < groups.size(); ++i)
                for (const auto module : groups[i])
                    groupOf[module] = (int) i;

            std::vector<KCompilableLoops::KLoop> loops;
            for (size_t i = 0; i < groups.size(); ++i)
                if (auto loop = findLoopOf (groups[i], { groupOf, (int) i }); ! loop.modules.isEmpty())
                    loops.push_back (std::move (loop));
            return loops;
        }

    private:
        void read (size_t index)
        {
            auto* module = modules.getUnchecked ((int) index);
            for (int i = 0; i < module->KgetNumInputIO(); ++i)
            {
                // An input of another behaviour is never handed a hop count: the module waits
                // for it for ever, as it does in the pass.
                auto* point = dynamic_cast<KCompilableIO*> (module->KgetInputPoint (i));
                waitsFor[index].push_back (point != nullptr && point->KisConnected());
            }
            given[index].assign (waitsFor[index].size(), false);

            for (int i = 0; i < module->KgetNumOutputIO(); ++i)
            {
                auto* point = dynamic_cast<KCompilableIO*> (module->KgetOutputPoint (i));
                if (point == nullptr || ! point->KisConnected() || point->KgetBehaviour() != K_IO_OUTPUT)
                    continue;

                for (auto* link : point->KgetOutputLinks())
                {
                    const auto found = indexOf.find (dynamic_cast<KCompilableComponent*> (link->KgetDestinationComponent()));
                    if (found == indexOf.end())
                        continue;

                    from[index].push_back ({ (int) index, found->second, link->KgetDestinationIndex(), link });
                    into[(size_t) found->second].push_back (from[index].back());
                }
            }
        }

        bool isInputWaitedFor (int module, int input) const
        {
            const auto& inputs = waitsFor[(size_t) module];
            return input >= 0 && input < (int) inputs.size() && inputs[(size_t) input];
        }

        /** A link into an input that its module waits for and that no module handed a count. */
        bool isWaiting (const LoopsHandOver& handOver) const
        {
            return ! counted[(size_t) handOver.holder] && isInputWaitedFor (handOver.destination, handOver.input)
                && ! given[(size_t) handOver.destination][(size_t) handOver.input];
        }

        /** The pass: the signal sources and the modules without a connected input take their
            counts first; a module that has one hands it over through its links, and the module
            a link feeds takes its count once every input it waits for was handed one. */
        void passHopCounts()
        {
            std::vector<int> stillWaiting (count, 0);
            std::deque<size_t> next;
            for (size_t i = 0; i < count; ++i)
            {
                stillWaiting[i] = (int) std::count (waitsFor[i].begin(), waitsFor[i].end(), true);
                auto* module = modules.getUnchecked ((int) i);
                if (module->KisSignalSource() || module->KhasNoActivePoint())
                {
                    counted[i] = true;
                    next.push_back (i);
                }
            }

            while (! next.empty())
            {
                const auto holder = next.front();
                next.pop_front();
                for (const auto& handOver : from[holder])
                {
                    const auto destination = (size_t) handOver.destination;
                    if (isInputWaitedFor (handOver.destination, handOver.input) && ! given[destination][(size_t) handOver.input])
                    {
                        given[destination][(size_t) handOver.input] = true;
                        --stillWaiting[destination];
                    }

                    if (stillWaiting[destination] == 0 && ! counted[destination])
                    {
                        counted[destination] = true;
                        next.push_back (destination);
                    }
                }
            }
        }

        /** The groups of the marked modules that reach one another along waiting links and
            hold a loop, each sorted, in the order of their first module (Tarjan's walk, kept
            on a stack of its own so that a long chain cannot overflow the thread's stack). */
        std::vector<std::vector<size_t>> findGroups (const std::vector<bool>& marked) const
        {
            constexpr int unvisited = -1;
            std::vector<int> order (count, unvisited), lowest (count, 0);
            std::vector<bool> onStack (count, false);
            std::vector<size_t> stack;
            std::vector<std::vector<size_t>> groups;
            int visited = 0;

            struct Frame { size_t module; size_t nextLink; };
            for (size_t start = 0; start < count; ++start)
            {
                if (! marked[start] || order[start] != unvisited)
                    continue;

                std::vector<Frame> walk { { start, 0 } };
                order[start] = lowest[start] = visited++;
                stack.push_back (start);
                onStack[start] = true;

                while (! walk.empty())
                {
                    auto& frame = walk.back();
                    const auto& links = from[frame.module];
                    if (frame.nextLink < links.size())
                    {
                        const auto& handOver = links[frame.nextLink++];
                        const auto next = (size_t) handOver.destination;
                        if (! marked[next] || ! isWaiting (handOver))
                            continue;

                        if (order[next] == unvisited)
                        {
                            order[next] = lowest[next] = visited++;
                            stack.push_back (next);
                            onStack[next] = true;
                            walk.push_back ({ next, 0 });
                        }
                        else if (onStack[next])
                        {
                            lowest[frame.module] = std::min (lowest[frame.module], order[next]);
                        }
                        continue;
                    }

                    const auto module = frame.module;
                    walk.pop_back();
                    if (! walk.empty())
                        lowest[walk.back().module] = std::min (lowest[walk.back().module], lowest[module]);

                    if (lowest[module] != order[module])
                        continue;

                    std::vector<size_t> group;
                    for (bool more = true; more;)
                    {
                        const auto member = stack.back();
                        stack.pop_back();
                        onStack[member] = false;
                        group.push_back (member);
                        more = member != module;
                    }

                    if (group.size() > 1 || hasLinkBackToItself (group.front()))
                    {
                        std::sort (group.begin(), group.end());
                        groups.push_back (std::move (group));
                    }
                }
            }

            std::sort (groups.begin(), groups.end(), [] (const auto& a, const auto& b) { return a.front() < b.front(); });
            return groups;
        }

        bool hasLinkBackToItself (size_t module) const
        {
            return std::any_of (from[module].begin(), from[module].end(), [&] (const LoopsHandOver& handOver)
                                { return (size_t) handOver.destination == module && isWaiting (handOver); });
        }

        /** One of the groups: the group of each module, and which one. */
        struct Group
        {
            const std::vector<int>& groupOf;
            int group;
        };

        /** A link within the group that keeps the module it feeds waiting. */
        bool isWaitingWithin (const LoopsHandOver& handOver, Group group) const
        {
            return group.groupOf[(size_t) handOver.destination] == group.group && isWaiting (handOver);
        }

        /** The shortest way along waiting links within the group from one module to another
            (back to itself: at least one link). */
        LoopsPath findWay (size_t start, size_t end, Group group) const
        {
            std::unordered_map<size_t, const LoopsHandOver*> reachedBy;
            std::deque<size_t> next { start };
            while (! next.empty())
            {
                const auto module = next.front();
                next.pop_front();
                for (const auto& handOver : from[module])
                {
                    const auto destination = (size_t) handOver.destination;
                    if (! isWaitingWithin (handOver, group) || reachedBy.count (destination) != 0)
                        continue;

                    reachedBy.emplace (destination, &handOver);
                    if (destination == end)
                    {
                        LoopsPath way;
                        for (auto at = end;;)
                        {
                            const auto* step = reachedBy.at (at);
                            way.push_back (step);
                            at = (size_t) step->holder;
                            if (at == start)
                                break;
                        }
                        std::reverse (way.begin(), way.end());
                        return way;
                    }
                    next.push_back (destination);
                }
            }
            return {};
        }

        bool isHidden (const LoopsHandOver& handOver) const
        {
            return handOver.link->KgetSourceComponent() != modules.getUnchecked (handOver.holder);
        }

        KCompilableLoops::KLoop findLoopOf (const std::vector<size_t>& members, Group group) const
        {
            // A loop that the editor cannot show is the one to tell of: it runs through the
            // hidden link, back from the module that link feeds.
            const LoopsHandOver* hidden = nullptr;
            for (const auto module : members)
                for (const auto& handOver : from[module])
                    if (hidden == nullptr && isWaitingWithin (handOver, group) && isHidden (handOver))
                        hidden = &handOver;

            LoopsPath way;
            if (hidden != nullptr)
            {
                way.push_back (hidden);
                if (hidden->destination != hidden->holder)
                {
                    const auto back = findWay ((size_t) hidden->destination, (size_t) hidden->holder, group);
                    way.insert (way.end(), back.begin(), back.end());
                }
            }
            else
            {
                way = findWay (members.front(), members.front(), group);
            }

            KCompilableLoops::KLoop loop;
            for (const auto* step : way)
            {
                loop.modules.add (modules.getUnchecked (step->holder));
                loop.links.add (step->link);
            }

            if (hidden != nullptr)
            {
                loop.hiddenLink = hidden->link;
                loop.hiddenLinkHolder = modules.getUnchecked (hidden->holder);
            }
            return loop;
        }

        const juce::Array<KCompilableComponent*>& modules;
        const size_t count;
        std::unordered_map<const KCompilableComponent*, int> indexOf;
        std::vector<std::vector<LoopsHandOver>> from;
        std::vector<std::vector<LoopsHandOver>> into;
        std::vector<std::vector<bool>> waitsFor;  // per module and input: connected, so the module waits for its count
        std::vector<std::vector<bool>> given;     // per module and input: handed a count
        std::vector<bool> counted;                // per module: took a hop count
    };

    juce::String loopsModuleName (const KComponent* component, juce::uint16 componentID)
    {
        const auto* named = dynamic_cast<const KNamedComponent*> (component);
        if (named != nullptr && named->KgetName().isNotEmpty())
            return "\"" + named->KgetName() + "\"";

        // A module without a name, or none at that end, is known by its component number.
        return "#" + juce::String (named != nullptr ? named->KBaseObject::KgetComponentID() : componentID);
    }
}

std::vector<KCompilableLoops::KLoop> KCompilableLoops::KfindLoops (const juce::Array<KCompilableComponent*>& modules)
{
    return LoopsGraph (modules).findLoops();
}

juce::String KCompilableLoops::KdescribeLoop (const KLoop& loop, const juce::String& place)
{
    juce::StringArray names;
    for (auto* module : loop.modules)
        names.add (loopsModuleName (module, 0));
    if (! loop.modules.isEmpty())
        names.add (names[0]);

    const auto chain = names.joinIntoString (" -> ");
    return place.isNotEmpty() ? place + ": " + chain : chain;
}

juce::StringArray KCompilableLoops::KdescribeLoops (const std::vector<KLoop>& loops, const juce::String& place)
{
    juce::StringArray described;
    for (const auto& loop : loops)
        described.add (KdescribeLoop (loop, place));
    return described;
}

juce::String KCompilableLoops::KdescribeLink (const KLink& link)
{
    return loopsModuleName (link.KgetSourceComponent(), link.KgetSourceComponentID()) + " -> "
         + loopsModuleName (link.KgetDestinationComponent(), link.KgetDestinationComponentID());
}

juce::String KCompilableLoops::KgetCompileRefusal (const std::vector<KLoop>& loops, const juce::String& place)
{
    juce::String report;
    for (const auto& loop : loops)
        report << KUtility::KgetLocalizedMessageText (kMessageLoopNotCompiled) << KdescribeLoop (loop, place) << "\n";
    return report;
}
