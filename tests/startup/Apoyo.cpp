/*
 * Helpers for startup tests. CopiaDePrueba copies ProcesoPrueba.exe under a chosen name and starts
 * it, optionally so that no one can end it. It keeps each process handle by index for Vive and
 * Salida, and on destruction it ends the processes and deletes the copy. SeccionSoloLectura
 * creates a VB settings registry section that cannot be written, and removes it on destruction.
 * TrazaCapturada points QUENVARO_TRAZA at a fresh temp log, reads it back and restores the
 * previous value. The rest are small file, name and text helpers.
 */
#include "Apoyo.h"

#include <sddl.h>

#include <stdexcept>

#include "ActualizacionFallida.h"
#include "App.h"
#include "CarpetaTemporal.h"
#include "EsperaFallida.h"
#include "IdentificadorUnico.h"

// FALSE lets the copy overwrite an existing file, and a failure throws so no test runs without its
// program.
CopiaDePrueba::CopiaDePrueba(const std::wstring& carpeta, const std::wstring& nombre) : ruta_(carpeta + L"\\" + nombre) {
  if (!CopyFileW((App::Path() + L"\\ProcesoPrueba.exe").c_str(), ruta_.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy ProcesoPrueba.exe");
  }
}

// Ends every started process, protected ones too, through the full-rights handle. It waits up to
// 10 s so the file is no longer running when DeleteFileW tries to remove it.
CopiaDePrueba::~CopiaDePrueba() {
  for (HANDLE proceso : procesos_) {
    TerminateProcess(proceso, 1);
    WaitForSingleObject(proceso, 10000);
    CloseHandle(proceso);
  }
  DeleteFileW(ruta_.c_str());
}

size_t CopiaDePrueba::Iniciar(const std::wstring& argumentos) { return IniciarCon(argumentos, nullptr); }

size_t CopiaDePrueba::IniciarProtegido(const std::wstring& argumentos) {
  // Everyone is denied PROCESS_TERMINATE and allowed the rest: it can be found, waited for and
  // read, never ended from outside. The handle CreateProcess gives this object has every right.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The deny entry comes first, so it takes effect before the allow-all entry that follows.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x0001;;;WD)(A;;GA;;;WD)", SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    throw std::runtime_error("cannot make the security descriptor");
  }
  SECURITY_ATTRIBUTES seguridad{sizeof seguridad, descriptor, FALSE};
  const size_t proceso = IniciarCon(argumentos, &seguridad);
  // The descriptor is only needed during creation, so it is freed once the process exists or the
  // start has failed.
  LocalFree(descriptor);
  return proceso;
}

size_t CopiaDePrueba::IniciarCon(const std::wstring& argumentos, SECURITY_ATTRIBUTES* seguridad) {
  // Quoting the path keeps blanks in the folder from splitting the command line. CreateProcessW
  // may write into its command-line buffer, so it gets a mutable copy.
  std::wstring linea = L"\"" + ruta_ + L"\" " + argumentos;
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, linea.data(), seguridad, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &inicio,
                      &info)) {
    throw std::runtime_error("cannot start the test program");
  }
  // The thread handle is unused. The process handle is kept, and its index is what callers pass to
  // Vive and Salida.
  CloseHandle(info.hThread);
  procesos_.push_back(info.hProcess);
  // Running means its image is known to the system, as the process helpers read it.
  for (int i = 0; i < 200; ++i) {
    wchar_t imagen[MAX_PATH];
    DWORD n = MAX_PATH;
    if (QueryFullProcessImageNameW(info.hProcess, 0, imagen, &n) || !Vive(procesos_.size() - 1)) break;
    Sleep(50);
  }
  return procesos_.size() - 1;
}

// A zero-millisecond wait means the exit code reads STILL_ACTIVE while the process runs.
bool CopiaDePrueba::Vive(size_t proceso) const { return Salida(proceso, 0) == STILL_ACTIVE; }

// at() throws for an index that Iniciar never returned. A process still running after the wait
// gives STILL_ACTIVE.
DWORD CopiaDePrueba::Salida(size_t proceso, DWORD milisegundos) const {
  WaitForSingleObject(procesos_.at(proceso), milisegundos);
  DWORD codigo = 0;
  GetExitCodeProcess(procesos_.at(proceso), &codigo);
  return codigo;
}

SeccionSoloLectura::SeccionSoloLectura(const std::wstring& aplicacion, const std::wstring& seccion)
    : ruta_(L"Software\\VB and VBA Program Settings\\" + aplicacion + L"\\" + seccion) {
  // Removes any leftover section first, so the key and its ACL start fresh.
  RegDeleteTreeW(HKEY_CURRENT_USER, ruta_.c_str());
  HKEY clave = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, ruta_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &clave, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  // Everyone may read it, change its security and delete it; nobody may write a value.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;KR;;;WD)(A;;0x00050000;;;WD)", SDDL_REVISION_1,
                                                           &descriptor, nullptr)) {
    // lista_ is set only when the key was created, the descriptor converted and the ACL applied.
    lista_ = RegSetKeySecurity(clave, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    LocalFree(descriptor);
  }
  RegCloseKey(clave);
}

// The ACL keeps delete rights for everyone, so this removal still works.
SeccionSoloLectura::~SeccionSoloLectura() { RegDeleteTreeW(HKEY_CURRENT_USER, ruta_.c_str()); }

void OlvidarActualizacionDelLanzador() {
  OlvidarActualizacionFallida(1);
  OlvidarEntregaAlInstalador(1);
}

// A unique identifier in the name keeps copies from different tests apart, e.g. "p_<id>.exe".
std::wstring NombreUnico(const std::wstring& prefijo) { return prefijo + L"_" + IdentificadorUnico() + L".exe"; }

// Succeeds once an open with full sharing fails with a sharing violation, meaning another open
// handle denies sharing. Any other result, a missing file included, keeps polling for up to 10 s.
bool EsperarRetenido(const std::wstring& ruta) {
  for (int i = 0; i < 200; ++i) {
    HANDLE archivo = CreateFileW(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (archivo == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) return true;
    if (archivo != INVALID_HANDLE_VALUE) CloseHandle(archivo);
    Sleep(50);
  }
  return false;
}

TrazaCapturada::TrazaCapturada() {
  wchar_t temporal[MAX_PATH];
  GetTempPathW(MAX_PATH, temporal);
  // GetTempPathW ends in a backslash. The name ends ".exe.log" because NombreUnico already adds
  // ".exe".
  archivo_ = std::wstring(temporal) + L"traza_" + NombreUnico(L"t") + L".log";
  wchar_t anterior[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"QUENVARO_TRAZA", anterior, MAX_PATH);
  // A previous value is saved only if it fits in MAX_PATH; otherwise the destructor removes the
  // variable.
  if (n > 0 && n < MAX_PATH) anterior_ = std::wstring(anterior, n);
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", archivo_.c_str());
  SeguirTraza(archivo_);
}

TrazaCapturada::~TrazaCapturada() {
  // nullptr deletes the variable, which restores "unset" when nothing was saved.
  SetEnvironmentVariableW(L"QUENVARO_TRAZA", anterior_.empty() ? nullptr : anterior_.c_str());
  DeleteFileW(archivo_.c_str());
}

// Rereads the whole file on every call and decodes it from UTF-8, with the usual size-then-convert
// pair of calls. A missing or empty file gives "".
std::wstring TrazaCapturada::Texto() const {
  const std::vector<char> bytes = LeerArchivo(archivo_);
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring texto(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), texto.data(), n);
  return texto;
}

bool TrazaCapturada::Contiene(const std::wstring& linea) const {
  // The CR LF before the text lets the first line match, and the one after the line requires a
  // whole line rather than a prefix.
  return (L"\r\n" + Texto()).find(L"\r\n" + linea + L"\r\n") != std::wstring::npos;
}

bool TrazaCapturada::Incluye(const std::wstring& parte) const { return Texto().find(parte) != std::wstring::npos; }

// UTF-8 encoding with the same size-then-convert calls as Texto, in the other direction.
std::string Estrecho(const std::wstring& texto) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
  std::string salida(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), salida.data(), n, nullptr, nullptr);
  return salida;
}
