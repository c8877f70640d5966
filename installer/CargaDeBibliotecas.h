#pragma once

// Where the setup's libraries come from. It runs with administrator rights, often from a
// download folder, where Windows would look first for any library outside its known ones: it
// imports at start only those, and the others load on first use from System32 only.

// From the start-up's first line on, every load without a folder looks in System32 only.
void RestringirBibliotecas();
