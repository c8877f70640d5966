// A program that loads the library it is given by name as most programs do, without restricting
// where it comes from (its own folder first): beside a planted library, it shows that Wine would
// load the planted file. Exit code 0 when the library loaded.
#include <windows.h>

int wmain(int argc, wchar_t** argv) { return argc == 2 && LoadLibraryW(argv[1]) ? 0 : 1; }
