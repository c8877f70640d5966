// SHA-256 of a file through CNG, read in 64 KiB blocks so large files take little memory.
#include <windows.h>
#include <bcrypt.h>

#include <memory>
#include <string>
#include <vector>

#include "Err.h"
#include "SHA256.h"

namespace {

// Bytes per ReadFile; the one buffer is reused, so memory stays at one block whatever the file's
// size.
constexpr DWORD kBloque = 65536;
// A SHA-256 digest is 32 bytes, which Hexadecimal writes as 64 characters.
constexpr DWORD kLargoDigesto = 32;

// Deleters for the file, algorithm and hash handles, so each is released on every exit, including
// when a later step raises.
struct CerrarArchivo {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
using Archivo = std::unique_ptr<void, CerrarArchivo>;

struct CerrarAlgoritmo {
  void operator()(BCRYPT_ALG_HANDLE h) const { BCryptCloseAlgorithmProvider(h, 0); }
};
using Algoritmo = std::unique_ptr<void, CerrarAlgoritmo>;

struct DestruirHash {
  void operator()(BCRYPT_HASH_HANDLE h) const { BCryptDestroyHash(h); }
};
using Hash = std::unique_ptr<void, DestruirHash>;

Archivo AbrirParaLeer(const std::wstring& ruta) {
  // Sharing read and write lets a file that another program has open for writing still be hashed;
  // sequential scan matches the single forward pass.
  HANDLE h = CreateFileW(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h != INVALID_HANDLE_VALUE) return Archivo(h);
  // The error's source is the file, so that whoever reports it can say which one.
  const DWORD error = GetLastError();
  // A missing file or folder raises the not-found error; every other failure raises error 75.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) Err::Raise(Err::kArchivoNoEncontrado, ruta);
  Err::Raise(75, ruta, L"Path/File access error");
}

std::wstring Hexadecimal(const unsigned char* bytes, size_t n) {
  static constexpr wchar_t kDigitos[] = L"0123456789abcdef";
  std::wstring texto;
  texto.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // High half-byte first: 0xA7 becomes "a7".
    texto += kDigitos[bytes[i] >> 4];
    texto += kDigitos[bytes[i] & 0x0F];
  }
  return texto;
}

}  // namespace

std::wstring CalcularSHA256(const std::wstring& ruta) {
  // The file is opened first, so a missing file raises before any CNG object exists.
  Archivo archivo = AbrirParaLeer(ruta);

  BCRYPT_ALG_HANDLE a = nullptr;
  BCryptOpenAlgorithmProvider(&a, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  Algoritmo algoritmo(a);
  DWORD largoObjeto = 0;
  ULONG obtenidos = 0;
  BCryptGetProperty(a, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&largoObjeto), sizeof largoObjeto, &obtenidos, 0);
  // objeto is declared before hash, so it is destroyed after the hash handle that uses it as
  // working memory.
  std::vector<UCHAR> objeto(largoObjeto);
  BCRYPT_HASH_HANDLE h = nullptr;
  BCryptCreateHash(a, &h, objeto.data(), largoObjeto, nullptr, 0, 0);
  Hash hash(h);

  std::vector<UCHAR> bloque(kBloque);
  for (;;) {
    DWORD leidos = 0;
    // The loop ends at end of file, when zero bytes are read, or when a read fails.
    if (!ReadFile(archivo.get(), bloque.data(), kBloque, &leidos, nullptr) || leidos == 0) break;
    BCryptHashData(h, bloque.data(), leidos, 0);
  }
  UCHAR digesto[kLargoDigesto] = {};
  BCryptFinishHash(h, digesto, kLargoDigesto, 0);
  return Hexadecimal(digesto, kLargoDigesto);
}
