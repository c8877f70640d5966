// A library that imports "dependencia_plantada.dll", from wherever the loader looks for it.
extern "C" __declspec(dllimport) int Dependencia();

extern "C" __declspec(dllexport) int Dependiente() { return Dependencia(); }
