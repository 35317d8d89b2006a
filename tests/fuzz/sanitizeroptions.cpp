// Defaults for the sanitizers in every fuzz target; ASAN_OPTIONS still wins.
//
// A run allocates a few small strings, and recording a full stack for each, then holding the
// freed blocks in a 256 MB quarantine that keeps touching fresh pages, cost more than the
// code under test. Findings still show the full stack of the bad access; to see where a block
// was allocated and freed, rerun the saved input with ASAN_OPTIONS=malloc_context_size=30.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=2";
}
