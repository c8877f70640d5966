// A minimal in-process COM server: one class whose objects only know IUnknown, registered
// and unregistered under HKEY_CLASSES_ROOT as any component of a work module is.
#include "ComPrueba.h"

#include <objbase.h>
#include <olectl.h>

#include <atomic>
#include <string>

namespace {

// Set once when the library is attached; RutaPropia reads it so that InprocServer32 names this
// library's file rather than the host program's.
HMODULE modulo = nullptr;
std::atomic<long> vivos{0};   // objects and server locks that keep the library loaded

// Parses kClsid on the first call only; every later caller gets the same stored value.
const CLSID& Clase() {
  static const CLSID clsid = [] {
    CLSID c{};
    CLSIDFromString(ComPrueba::kClsid, &c);
    return c;
  }();
  return clsid;
}

// Each live object adds one to vivos until its destructor runs, so DllCanUnloadNow sees
// outstanding objects.
class Objeto : public IUnknown {
 public:
  Objeto() { ++vivos; }
  virtual ~Objeto() { --vivos; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** salida) override {
    if (!salida) return E_POINTER;
    if (iid != IID_IUnknown) {
      *salida = nullptr;
      return E_NOINTERFACE;
    }
    *salida = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++referencias_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG quedan = --referencias_;
    if (quedan == 0) delete this;  // COM objects end with their last reference
    return quedan;
  }

 private:
  // Starts at 1 so that the creator owns the first reference without calling AddRef.
  std::atomic<ULONG> referencias_{1};
};

// One factory for the library's life: its references only count as server locks.
class Fabrica : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** salida) override {
    if (!salida) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *salida = nullptr;
      return E_NOINTERFACE;
    }
    *salida = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // The factory is a static object and is never deleted; its AddRef and Release only move vivos,
  // so a caller holding the factory keeps DllCanUnloadNow at S_FALSE.
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++vivos); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--vivos); }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* externo, REFIID iid, void** salida) override {
    if (!salida) return E_POINTER;
    *salida = nullptr;
    if (externo) return CLASS_E_NOAGGREGATION;
    // The new object starts at 1. A successful QueryInterface raises it to 2, and Release brings
    // it back to 1, the caller's only reference. On failure, Release drops it to 0 and deletes the
    // object, so vivos is back where it was.
    auto* objeto = new Objeto();
    HRESULT resultado = objeto->QueryInterface(iid, salida);
    objeto->Release();
    return resultado;
  }
  // Locks and unlocks are plain increments and decrements of vivos, so they must come in pairs.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL bloquear) override {
    if (bloquear) {
      ++vivos;
    } else {
      --vivos;
    }
    return S_OK;
  }
};

Fabrica fabrica;

bool EscribirValor(const std::wstring& subclave, const wchar_t* nombre, const std::wstring& valor) {
  HKEY clave = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, subclave.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &clave,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The byte size counts the terminating null: "Apartment" is 9 characters, so (9 + 1) × 2 = 20
  // bytes.
  const LONG error = RegSetValueExW(clave, nombre, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                                    static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(clave);
  return error == ERROR_SUCCESS;
}

std::wstring RutaPropia() {
  wchar_t ruta[MAX_PATH];
  const DWORD n = GetModuleFileNameW(modulo, ruta, MAX_PATH);
  return std::wstring(ruta, n);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instancia, DWORD motivo, void*) {
  if (motivo == DLL_PROCESS_ATTACH) {
    modulo = instancia;
    // Only process attach is used here, so thread attach and detach notifications are switched
    // off.
    DisableThreadLibraryCalls(instancia);
  }
  return TRUE;
}

extern "C" {

HRESULT WINAPI DllRegisterServer() {
  // With a null buffer, the call returns a nonzero length whenever the variable exists, so the
  // failure comes before any key is written.
  if (GetEnvironmentVariableW(ComPrueba::kVariableFalla, nullptr, 0) > 0) return SELFREG_E_CLASS;
  const std::wstring clase = std::wstring(L"CLSID\\") + ComPrueba::kClsid;
  // The && chain stops at the first failing write; keys written before it stay in the registry.
  const bool escrito = EscribirValor(clase, nullptr, L"Quenvaro ComPrueba") &&
                       EscribirValor(clase + L"\\InprocServer32", nullptr, RutaPropia()) &&
                       EscribirValor(clase + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
                       EscribirValor(clase + L"\\ProgID", nullptr, ComPrueba::kProgId) &&
                       EscribirValor(ComPrueba::kProgId, nullptr, L"Quenvaro ComPrueba") &&
                       EscribirValor(std::wstring(ComPrueba::kProgId) + L"\\CLSID", nullptr, ComPrueba::kClsid);
  return escrito ? S_OK : SELFREG_E_CLASS;
}

HRESULT WINAPI DllUnregisterServer() {
  // Both trees are deleted without checking the result, and S_OK is returned even when they were
  // absent.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + ComPrueba::kClsid).c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, ComPrueba::kProgId);
  return S_OK;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** salida) {
  if (!salida) return E_POINTER;
  *salida = nullptr;
  // Any other CLSID is refused before the factory is touched.
  if (clsid != Clase()) return CLASS_E_CLASSNOTAVAILABLE;
  return fabrica.QueryInterface(iid, salida);
}

// Zero means no objects, factory references or server locks remain.
HRESULT WINAPI DllCanUnloadNow() { return vivos == 0 ? S_OK : S_FALSE; }

}  // extern "C"
