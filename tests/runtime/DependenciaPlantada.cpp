// A library that another test library imports by name; the tests place it only where a
// program must not look for it (the current folder).
extern "C" __declspec(dllexport) int Dependencia() { return 7; }
