// cInternet: file downloads with progress.
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Intercambio.h"
#include "cInternet.h"

namespace {

// Downloads one file by HTTPS GET over the open connection, writing the body to a side file that
// replaces the destination only when the body has arrived whole. DescargarArchivo runs the
// transfer inside a lambda that is called at once, so each failure returns early with a message
// and still reaches the final report. Progress goes to the module hook when an index is given;
// otherwise the Progreso event gets it, and that event can cancel. The helpers build error texts
// with codes, turn the byte counts into a percentage and clamp the counts to the event's long
// type.
struct CerrarArchivo {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
using Archivo = std::unique_ptr<void, CerrarArchivo>;

// The default argument is evaluated at each call, so calling this without a code captures the last
// error at that moment. It must come right after the failing API call, before any other call can
// overwrite that error.
std::wstring ConCodigo(const std::wstring& texto, DWORD codigo = GetLastError()) {
  return texto + L" (" + std::to_wstring(codigo) + L")";
}

// Percentage of a download, halves to even, at most 100; computed in floating point so that
// large files do not overflow.
short Porcentaje(int64_t bytes, int64_t total) {
  // A total of zero or less gives -1 instead of dividing by zero.
  if (total <= 0) return -1;
  // For example, 1,234 of 2,000 bytes gives 61.7, which rounds to 62. Under the default rounding
  // mode a half goes to even, so 62.5 becomes 62.
  double p = std::nearbyint(100.0 * static_cast<double>(bytes) / static_cast<double>(total));
  // The cap keeps the result at 100 when more bytes arrive than the declared total.
  return static_cast<short>(p > 100 ? 100 : p);
}

constexpr wchar_t kCancelado[] = L"Cancelado por el usuario";

// Why a body did not come whole; Bytes is what was written of it.
std::wstring MensajeDeLectura(const Intercambio& intercambio, int64_t bytes, int64_t total) {
  // A body that was cut short gets a message with both counts. Any other read failure reports the
  // engine's code.
  if (intercambio.Incompleto()) {
    return L"Descarga incompleta (" + std::to_wstring(bytes) + L" de " + std::to_wstring(total) + L" bytes)";
  }
  return ConCodigo(L"Error leyendo datos", intercambio.Codigo());
}

// The events keep their 32-bit counts: a count beyond them reports as the largest one.
long ParaEvento(int64_t n) { return n > LONG_MAX ? LONG_MAX : static_cast<long>(n); }

}  // namespace

bool cInternet::DescargarArchivo(const std::wstring& ruta, const std::wstring& destino,
                                 const std::wstring& cabeceras, short indiceModulo) {
  // If a shared pointer owns the object, this hold keeps it alive while the handlers raised below
  // run. Without such an owner the lock yields null.
  const std::shared_ptr<cInternet> sosten = weak_from_this().lock();
  const SenalDeVida::Testigo vivo = vida_.Antes();
  // The flags are reset on every call, so one download's outcome does not carry into the next
  // one's report.
  sinRespuesta_ = false;
  cancelado_ = false;
  std::wstring mensaje;
  bool exito = false;
  // Every early return from this lambda still goes on to the DescargaTerminada or module report
  // after it.
  [&] {
    Manejador solicitud(WinHttpOpenRequest(hConexion_.get(), L"GET", ruta.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!solicitud) {
      mensaje = ConCodigo(L"WinHttpOpenRequest falló");
      return;
    }
    // The Host line always goes first. The caller's headers follow and end with a single CRLF. A
    // length of -1 tells WinHTTP that the string ends at its null terminator.
    std::wstring lineas = L"Host: " + host_ + L"\r\n";
    if (!cabeceras.empty()) lineas += cabeceras + L"\r\n";
    WinHttpAddRequestHeaders(solicitud.get(), lineas.c_str(), static_cast<DWORD>(-1L), WINHTTP_ADDREQ_FLAG_ADD);

    // After release the Manejador no longer holds the request handle, and intercambio works on it
    // from here on.
    Intercambio intercambio(solicitud.release(), std::string(), L"GET " + Direccion(ruta), cancelado_);
    if (!intercambio.Respuesta()) {
      sinRespuesta_ = intercambio.SinRespuesta();
      mensaje = ConCodigo(intercambio.FalloEn() == Intercambio::Paso::Envio ? L"WinHttpSendRequest falló"
                                                                             : L"WinHttpReceiveResponse falló",
                          intercambio.Codigo());
      return;
    }
    // Any status other than 200 ends the download with the text "HTTP" and the code.
    if (intercambio.Estado() != HTTP_STATUS_OK) {
      mensaje = L"HTTP " + std::to_wstring(intercambio.Estado());
      return;
    }
    const int64_t total = intercambio.Largo();

    // The body goes to a file beside the target that replaces it only once complete, so a
    // failed download never leaves a partial file where a good one was.
    const std::wstring parcial = destino + L".parcial";
    // A share mode of 0 keeps other openers out while the file is written. CREATE_ALWAYS truncates
    // a side file left by an earlier attempt.
    Archivo archivo(CreateFileW(parcial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (archivo.get() == INVALID_HANDLE_VALUE) {
      // INVALID_HANDLE_VALUE must not reach the deleter's CloseHandle, so it is released instead.
      archivo.release();
      mensaje = L"No se pudo crear: " + destino;
      return;
    }

    std::vector<char> pieza;
    int64_t bytes = 0;
    for (;;) {
      if (!intercambio.Leer(pieza)) {
        sinRespuesta_ = intercambio.SinRespuesta();
        // Cancellation is checked first, so a read that was stopped by cancelling reports the
        // cancellation and not a read error.
        mensaje = cancelado_ ? kCancelado : MensajeDeLectura(intercambio, bytes, total);
        break;
      }
      const DWORD leidos = static_cast<DWORD>(pieza.size());
      // An empty piece marks the end of the body, and only this path sets exito.
      if (leidos == 0) {
        exito = true;
        break;
      }
      DWORD escritos = 0;
      if (!WriteFile(archivo.get(), pieza.data(), leidos, &escritos, nullptr) || escritos != leidos) {
        mensaje = ConCodigo(L"Error escribiendo archivo", GetLastError());
        break;
      }
      bytes += leidos;
      short porcentaje = Porcentaje(bytes, total);
      // Module downloads report through the hook and cannot be cancelled, so they skip the event.
      if (indiceModulo >= 1) {
        GanchosInternet::MostrarProgresoModulo(indiceModulo, porcentaje);
        continue;
      }
      bool cancelar = false;
      long bytesEvento = ParaEvento(bytes);
      long totalEvento = ParaEvento(total);
      Progreso(bytesEvento, totalEvento, porcentaje, cancelar);
      if (cancelar) {
        mensaje = kCancelado;
        break;
      }
    }
    // The file is closed before the move, because it was opened with no sharing.
    archivo.reset();
    // MOVEFILE_COPY_ALLOWED lets the move succeed when the destination is on another volume.
    if (exito && !MoveFileExW(parcial.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
      exito = false;
      mensaje = L"No se pudo crear: " + destino;
    }
    // The side file is removed after any failure, including a failed move.
    if (!exito) DeleteFileW(parcial.c_str());
  }();
  vivo.Comprobar(L"cInternet");

  // A module index of 1 or more gets 100 shown even after a failure. Only non-module calls raise
  // DescargaTerminada.
  if (indiceModulo <= 0) {
    DescargaTerminada(exito, mensaje);
  } else {
    GanchosInternet::MostrarProgresoModulo(indiceModulo, 100);
  }
  return exito;
}
