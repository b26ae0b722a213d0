// A module for the loader's tests: one export and one value to read.
extern "C" int fixture_answer() { return 42; }
extern "C" int fixture_data = 7;
