// Built into every fuzz target. Qt and SQLite come from Debian without frame
// pointers, so an allocation stack walked through them by frame pointer is
// made of stale stack words: nearly every call gives a new one, and
// AddressSanitizer keeps every stack it has seen (for the text routines about
// 150 bytes more with each run, past 2 GB in ten minutes). The first two
// frames, the allocation and its caller, are exact and few. ASAN_OPTIONS from
// the environment comes after these: rerun a kept input with
// fast_unwind_on_malloc=0 to see whole allocation stacks.
extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=2";
}
