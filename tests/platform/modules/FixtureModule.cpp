// A module for the loader's tests: one export and one value to read. The
// tree builds with hidden visibility, so the exports are marked.
#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))
FIXTURE_EXPORT int fixture_answer() { return 42; }
FIXTURE_EXPORT int fixture_data = 7;
