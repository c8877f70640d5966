// Instalacion: the install folder, the installer's copy and the payload.
#include "Instalacion.h"

#include <windows.h>

#include <vector>

#include "App.h"
#include "BaseConfig.h"
#include "Carga.h"
#include "Entorno.h"
#include "Err.h"
#include "InstalacionArchivos.h"
#include "MotorSQLite.h"
#include "Manija.h"
#include "MsgBox.h"
#include "Preparacion.h"
#include "Procesos.h"
#include "SHA256.h"
#include "Texto.h"
#include "Traza.h"
#include "Variant.h"

namespace {

// The resource type under which every payload piece is looked up; LeerRecurso and TraeRecurso both
// search by it.
constexpr wchar_t kTipoRecurso[] = L"DATA";
// The catalogue ids of the main program and of the virtualisation layer it loads.
constexpr int32_t kIdPrograma = 1;
constexpr int32_t kIdVirtual = 5990;
// EscribirRecurso cuts this many characters off destino to find the unpacked file beside the
// packed one, so "x.dll.7z" gives "x.dll".
constexpr size_t kLargoExtension = 3;  // ".7z"

// The comparison ignores letter case, so a digest written in upper-case hex matches one in lower
// case.
bool MismoDigesto(const std::wstring& ruta, const std::wstring& sha) {
  return IgualesSinMayusculas(CalcularSHA256(ruta), sha);
}

// Copies the resource's bytes out of the module image. A missing resource raises an out-of-range
// error instead of returning an empty buffer.
std::vector<char> LeerRecurso(const std::wstring& recurso) {
  HRSRC info = FindResourceW(nullptr, recurso.c_str(), kTipoRecurso);
  HGLOBAL datos = info ? LoadResource(nullptr, info) : nullptr;
  const char* bytes = datos ? static_cast<const char*>(LockResource(datos)) : nullptr;
  if (!bytes) Err::Raise(Err::kFueraDeIntervalo, L"", L"No existe el recurso " + recurso);
  return std::vector<char>(bytes, bytes + SizeofResource(nullptr, info));
}

// CREATE_ALWAYS truncates any existing file, and share mode 0 keeps others out while it is
// written. The handle is closed before the result is checked, so a failed or short write still
// releases it. A failed open, a short write or a failed close all raise error 75.
void EscribirArchivo(const std::wstring& ruta, const std::vector<char>& bytes) {
  HANDLE h = CreateFileW(ruta.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) Err::Raise(75, L"", L"Path/File access error");
  DWORD escritos = 0;
  const bool escrito = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr) &&
                       escritos == bytes.size();
  const bool cerrado = CloseHandle(h);
  if (!escrito || !cerrado) Err::Raise(75, L"", L"Path/File access error");
}

// ExisteArchivo is checked first, so a missing file is never hashed.
bool Vigente(const std::wstring& ruta, const wchar_t* sha) { return ExisteArchivo(ruta) && MismoDigesto(ruta, sha); }

bool TraeRecurso(const std::wstring& recurso) { return FindResourceW(nullptr, recurso.c_str(), kTipoRecurso) != nullptr; }

std::wstring SinAcceso(const Preparacion& preparacion) { return L"Error de acceso a la carpeta " + preparacion.Ruta(); }

// The decoder program, kept when it is the payload's, else written and checked in its
// preparation folder and only then moved over the installed one.
std::wstring InstalarDecodificador(const std::wstring& carpeta, const std::wstring& etiqueta) {
  // Every step here returns an empty string on success and a message on failure; an installed
  // decoder that already matches counts as success.
  if (Vigente(carpeta + L"7zdec.dll", kShaDecodificador)) return L"";
  const Preparacion preparacion(carpeta, etiqueta, L"7zdec.dll");
  if (!preparacion.Lista()) return SinAcceso(preparacion);
  // An empty shaDescomprimido makes EscribirRecurso skip its unpacked-file check: the decoder is
  // written unpacked straight into the preparation folder, and is moved over the installed one
  // only after its digest matches.
  if (!EscribirRecurso(L"7zdec.dll", preparacion.Nuevo(), kShaDecodificador, L"") || !preparacion.Reemplazar()) {
    return L"Error al copiar 7zdec.dll";
  }
  return L"";
}

// A file the payload carries packed as "<nombre>.7z", kept when the installed one is the
// payload's, else written, unpacked and checked in its preparation folder and only then moved
// over the installed one, so that a failure leaves the installed file whole.
std::wstring InstalarEmpacado(const std::wstring& carpeta, const std::wstring& etiqueta, const std::wstring& nombre,
                              const wchar_t* shaArchivo, const wchar_t* sha) {
  if (Vigente(carpeta + nombre, sha)) return L"";
  const Preparacion preparacion(carpeta, etiqueta, nombre);
  if (!preparacion.Lista()) return SinAcceso(preparacion);
  // The steps run in a fixed order: write the packed file, unpack it, check the unpacked digest,
  // then replace. Each failure stops the chain with its own message, and the installed file is
  // touched only by Reemplazar.
  if (!EscribirRecurso(nombre + L".7z", preparacion.Empacado(), shaArchivo, L"")) return L"Error en " + nombre;
  if (const std::wstring error = preparacion.Desempacar(DecodificadorDelInstalador(carpeta)); !error.empty()) {
    return L"Error al descomprimir " + nombre + L": " + error;
  }
  if (!preparacion.NuevoCoincide(sha, std::nullopt)) return L"Error en " + nombre;
  if (!preparacion.Reemplazar()) return L"No se pudo reemplazar " + nombre + L" (¿está abierto?)";
  return L"";
}

// The installer's own files: the decoder it runs and the engine it loads.
std::wstring InstalarPropios(const std::wstring& carpeta, const std::wstring& etiqueta) {
  // The decoder is installed first because InstalarEmpacado unpacks with the decoder found in
  // carpeta.
  if (std::wstring error = InstalarDecodificador(carpeta, etiqueta); !error.empty()) return error;
  if (std::wstring error = InstalarEmpacado(carpeta, etiqueta, L"base.dll", kShaBaseArchivo, kShaBase); !error.empty()) {
    return error;
  }
  // The engine is loaded only after its file is in place and checked, because RegistrarInstalado
  // then opens the settings database through it.
  if (!PrepararMotor(carpeta)) return L"Error en base.dll";
  return L"";
}

// The row the launcher's check of its catalogue reads for a file installed here, at the
// catalogue's version that this build carries. A file without its row counts as missing: the
// first sign-in would download it again, over a library the launcher has loaded.
std::wstring RegistrarInstalado(const std::wstring& carpeta, int32_t id, const std::wstring& nombre, int32_t version) {
  // Each call reopens BaseConfig. carpeta ends with a backslash here, and AbrirBaseConfig strips
  // it.
  AbrirBaseConfig(carpeta);
  const std::wstring ruta = carpeta + nombre;
  const Variant valores =
      Arreglo({Variant(id), Variant(nombre), Variant(version), Variant(static_cast<int32_t>(LongitudArchivo(ruta))),
               Variant(CalcularSHA256(ruta))});
  // Abierta is checked first, so a file that failed to open reports why through UltimoError.
  // INSERT OR REPLACE keeps one row per ID_App, so a reinstall overwrites the earlier row.
  if (BaseConfig->Abierta() &&
      BaseConfig->EjecutarInsercion(L"INSERT OR REPLACE INTO Apps (ID_App, Nombre, Version, Tam, Sha) VALUES (?,?,?,?,?);",
                                    valores) >= 0) {
    return L"";
  }
  Traza({L"InstalarArchivos", L"Base de datos", BaseConfig->UltimoError()});
  return L"Error al registrar " + nombre + L" en la base de datos";
}

}  // namespace

// When true, EscribirRecurso reports its errors only through its return value, without a message
// box.
bool Silencioso = false;

// carpeta must end with a backslash. The file is held open with read-only sharing while it is
// hashed and loaded, so no writer can change it between the check and the load. Load errors are
// traced and give false.
bool PrepararMotor(const std::wstring& carpeta) {
  const std::wstring base = carpeta + L"base.dll";
  const Manija retenida(CreateFileW(base.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!retenida || !MismoDigesto(base, kShaBase)) return false;
  MotorSQLite::base.EstablecerCarpeta(carpeta);
  try {
    MotorSQLite::base.Cargar();
  } catch (const ErrorVB& e) {
    Traza({L"InstalarArchivos", L"base.dll", e.Description()});
    return false;
  }
  return true;
}

// Returns "%LOCALAPPDATA%\<nombre>\" with a trailing backslash, which callers rely on when they
// append file names. Returns empty when the variable is unset.
std::wstring CarpetaInstalacion(const std::wstring& nombre) {
  const std::wstring local = Environ(L"LOCALAPPDATA");
  if (local.empty()) return L"";
  return local + L"\\" + nombre + L"\\";
}

bool CorreDesdeLaInstalacion(const std::wstring& nombre) {
  std::wstring instalacion = CarpetaInstalacion(nombre);
  if (instalacion.empty()) return false;
  // The trailing backslash is dropped so the long forms compare in the same shape as App::Path;
  // the comparison ignores case.
  instalacion.pop_back();
  return IgualesSinMayusculas(RutaLarga(App::Path()), RutaLarga(instalacion));
}

// carpeta is filled even on an early return. The copy is skipped when the destination's digest
// already matches the running file's. Otherwise success means only that the copy's digest matches
// afterwards. Raised errors are traced and give false.
bool CopiarInstalador(const std::wstring& nombre, std::wstring& carpeta) {
  try {
    carpeta = CarpetaInstalacion(nombre);
    if (carpeta.empty()) Err::Raise(76, L"", L"Path not found");
    if (InStr(1, App::Path(), carpeta, vbTextCompare) > 0) return true;
    if (!ExisteCarpeta(carpeta)) CreateDirectoryW(carpeta.c_str(), nullptr);
    const std::wstring origen = App::Path() + L"\\" + App::EXEName() + L".exe";
    const std::wstring destino = carpeta + L"Instalador.exe";
    const std::wstring sha = CalcularSHA256(origen);
    if (ExisteArchivo(destino) && MismoDigesto(destino, sha)) return true;
    CopyFileW(origen.c_str(), destino.c_str(), FALSE);
    // CopyFileW's own result is not checked: the digest decides.
    return MismoDigesto(destino, sha);
  } catch (const ErrorVB& e) {
    Traza({L"Error: " + e.Description()});
    return false;
  }
}

// When shaDescomprimido is given and the unpacked file beside destino already matches, nothing is
// written. A stale unpacked or packed file is deleted before the resource is written again.
// Returns true only when destino ends up matching shaArchivo.
bool EscribirRecurso(const std::wstring& recurso, const std::wstring& destino, const std::wstring& shaArchivo,
                     const std::wstring& shaDescomprimido) {
  try {
    if (!shaDescomprimido.empty() && destino.size() > kLargoExtension) {
      const std::wstring desc = destino.substr(0, destino.size() - kLargoExtension);
      if (ExisteArchivo(desc)) {
        if (MismoDigesto(desc, shaDescomprimido)) return true;
        BorrarArchivo(desc, L"");
      }
    }
    if (ExisteArchivo(destino)) {
      if (MismoDigesto(destino, shaArchivo)) return true;
      BorrarArchivo(destino, L"");
    }
    EscribirArchivo(destino, LeerRecurso(recurso));
    return MismoDigesto(destino, shaArchivo);
  } catch (const ErrorVB& e) {
    if (!Silencioso) MsgBox(L"Error" + e.Description(), vbOKOnly);
    return false;
  }
}

// The resource is read before the old file is deleted, so a missing resource leaves an existing
// file untouched; no digest is checked.
bool GuardarRecurso(const std::wstring& recurso, const std::wstring& destino) {
  try {
    const std::vector<char> bytes = LeerRecurso(recurso);
    if (ExisteArchivo(destino)) DeleteFileW(destino.c_str());
    EscribirArchivo(destino, bytes);
    return true;
  } catch (const ErrorVB&) {
    return false;
  }
}

// carpeta must end with a backslash. The steps run in order: own files, virtual.dll and its row,
// then the main program and its row. The program is installed only when the payload carries it;
// requerido decides whether its absence is an error. Returns the first error, or an empty string.
std::wstring InstalarArchivos(const std::wstring& carpeta, bool requerido) {
  constexpr wchar_t kEtiqueta[] = L"instalacion";
  if (std::wstring error = InstalarPropios(carpeta, kEtiqueta); !error.empty()) return error;
  // The main program loads the virtualisation layer as it starts, before any update can bring it.
  if (std::wstring error = InstalarEmpacado(carpeta, kEtiqueta, L"virtual.dll", kShaVirtualArchivo, kShaVirtual);
      !error.empty()) {
    return error;
  }
  if (std::wstring error = RegistrarInstalado(carpeta, kIdVirtual, L"virtual.dll", kVersionVirtual); !error.empty()) {
    return error;
  }
  if (!TraeRecurso(L"Quenvaro.exe.7z")) {
    return requerido ? L"El instalador no trae Quenvaro.exe (recurso Quenvaro.exe.7z)" : L"";
  }
  if (std::wstring error = InstalarEmpacado(carpeta, kEtiqueta, L"Quenvaro.exe", kShaProgramaArchivo, kShaPrograma);
      !error.empty()) {
    return error;
  }
  // The row records the file's size and digest, so the file must be present before it is written.
  if (!ExisteArchivo(carpeta + L"Quenvaro.exe")) return L"No quedo Quenvaro.exe";
  return RegistrarInstalado(carpeta, kIdPrograma, L"Quenvaro.exe", kVersionPrograma);
}

// Runs the same own-files step as InstalarArchivos, but passes Preparacion a different etiqueta.
std::wstring PrepararArchivosPropios(const std::wstring& carpeta) { return InstalarPropios(carpeta, L"instalador"); }
