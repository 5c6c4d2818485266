// Work that must still happen when a terminating signal ends the process, such as ending the
// processes an extension library started. The runtime's signal handler runs the hooks, so each
// must be async-signal-safe. The extension loader adds a library's hook once the library is
// loaded and removes it before unloading, so a handler never calls into unmapped code.
#pragma once

class CTerminationHooks
{
public:
    using Hook = void (*)();

    // False when every slot is taken.
    static bool Add(Hook hook);
    // Returns once no handler on another thread can still be calling the hook.
    static void Remove(Hook hook);
    // Async-signal-safe; nothing is called in a process without a handler for it.
    static void RunAll();
};
