#pragma once

/** The test programs and the benchmarks talk to simulated units on the loopback, at the fixed
    ports of the device protocols: a console or a simulator that runs beside them on the same
    machine would answer, or take, what they expect. So each such program moves, first thing,
    into a network of its own that holds the loopback alone. Plain POSIX and Linux calls only:
    it runs before the framework and before any thread. */
namespace KTest
{
    /** Moves this process into a network namespace of its own with only the loopback, up
        (as root; otherwise inside a user namespace that maps the caller's own user and group
        and keeps no privilege). Where the kernel refuses, or the display that DISPLAY names
        could not be reached from there (only a display's socket file is; its abstract socket
        and TCP belong to the machine's network), the process stays on the machine's network
        and one line on stderr says why. Children the program starts (a death test's, a run of
        its own tests under a window manager) share what it got; so does every program started
        with CONSOLE_TEST_NETWORK=shared, which keeps the machine's network.

        Call it at the very start of main: a namespace entered once threads run would hold the
        calling thread alone, and the user namespace is refused to a process with threads.
        reachesDisplay: the program opens windows on the display. */
    void KuseOwnNetwork (bool reachesDisplay);
}
