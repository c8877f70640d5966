#pragma once

#include <string>
#include <utility>
#include <vector>

// The one way both programs unpack a 7z archive (a work module, the installer's payload, an
// update): with the LZMA SDK's decoder program "7zdec.dll", after its listing is checked, without
// the paths and attributes the archive stores.

// The decoder program: where it lies and, for a program that carries its own (the installer,
// which runs with administrator rights), the SHA-256 it must have to be run; empty: any.
struct Decodificador {
  explicit Decodificador(std::wstring ruta, std::wstring sha = L"") : ruta(std::move(ruta)), sha(std::move(sha)) {}

  std::wstring ruta;
  std::wstring sha;
};

// Reads the decoder's listing ("l"): a header line "7z Decoder ...", a blank line, one line per
// entry "<date> <time> <attributes> <size>  <name>" (the date and time 19 characters, blank when
// the archive stores none; the attributes 5, "D" first for a folder; the size right-aligned in
// 10), a blank line and the
// summary "Everything is Ok". entradas receives the names (a folder's ends in "/"); false when
// the listing is not whole or a line between its header and its summary is no entry.
bool LeerListado(const std::wstring& listado, std::vector<std::wstring>& entradas);

// The name an archive takes in the folder it is unpacked into while the decoder reads it, when its
// own name holds a letter outside the ANSI code page (the decoder takes its archive's name as an
// ANSI argument) or it lies in another folder.
inline constexpr wchar_t kArchivoEntregado[] = L"desempacar.7z";

// Unpacks "<name>.7z", which must list exactly the file <name>, into carpeta, then deletes the
// archive; true when <name> came out, not empty. The decoder runs in carpeta and prints names in
// the OEM code page, a letter it lacks as the nearest one or "_": the entry is compared with <name>
// printed so, and the file that came out must have the whole <name>. The decoder is held from the
// check of its digest until it has run, so the file checked is the file run. An archive whose
// listing does not read, names an entry with "\", "/", ":" or a control character, or lists
// anything but <name> is not unpacked. What was stored as the entry's path and attributes
// (read-only, hidden, system) does not reach the file. An archive that cannot be deleted afterwards
// (someone holds it) stays, under its own name or kArchivoEntregado. motivo, when given, receives
// why it failed, in Spanish.
bool Descomprimir(const std::wstring& archivo7z, const std::wstring& carpeta, const Decodificador& decodificador,
                  std::wstring* motivo = nullptr);
