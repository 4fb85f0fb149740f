#pragma once

// Flags a target sets for itself, from its LLVMFuzzerInitialize: libFuzzer reads its flags
// after that call, and of a flag given twice the last one holds, so a flag added here holds
// over the runner's own.

#include <vector>

inline void kappendFuzzerFlag (int* argc, char*** argv, const char* flag)
{
    static std::vector<char*> arguments;
    arguments.assign (*argv, *argv + *argc);
    arguments.push_back (const_cast<char*> (flag));
    arguments.push_back (nullptr);
    *argc = static_cast<int> (arguments.size()) - 1;
    *argv = arguments.data();
}
