/*
 * Reports a wait that gave up so a failed run explains itself: it prints what was awaited, the
 * time left before the entry's limit, the visible top-level windows and the tails of followed
 * trace files, then saves a full-screen screenshot. A thread-local depth marks code running inside
 * a try of EsperarOContar. A miss there only records its message, and the outer wait that gives up
 * later prints it as its last missed try. Every wait here is capped by Plazo, and each failure
 * ends in ContarEsperaFallida.
 */
#include "EsperaFallida.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "CarpetaTemporal.h"
#include "Procesos.h"
#include "PruebaVentanas.h"
#include "Texto.h"

namespace {

constexpr size_t kLineasDeTraza = 40;

// The tries of the waits that report, on this thread: while one runs, a wait that misses is one of
// its tries. The last such miss, for the report of the wait that gives up.
struct Intentos {
  // Depth of EsperarOContar calls running on this thread; above 0, a miss is recorded rather than
  // reported.
  int enCurso = 0;
  std::string ultimoFallido;
};

Intentos& IntentosDelHilo() {
  // Per thread, so waits on other threads neither silence this thread's misses nor see them.
  thread_local Intentos intentos;
  return intentos;
}

// Marks the tries of one wait while it lives.
class Intento {
 public:
  // Raising and lowering the depth in constructor and destructor keeps it right even when the
  // condition throws.
  Intento() { ++IntentosDelHilo().enCurso; }
  ~Intento() { --IntentosDelHilo().enCurso; }
  Intento(const Intento&) = delete;
  Intento& operator=(const Intento&) = delete;
};

std::vector<std::wstring>& Seguidas() {
  // Paths from SeguirTraza, without duplicates, shared by the whole process.
  static std::vector<std::wstring> trazas;
  return trazas;
}

std::wstring TrazaDelEntorno() {
  wchar_t ruta[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"QUENVARO_TRAZA", ruta, MAX_PATH);
  // 0 means unset or empty; n of MAX_PATH or more means the buffer was too small and n is the size
  // needed; both give "".
  return n > 0 && n < MAX_PATH ? std::wstring(ruta, n) : std::wstring();
}

void MostrarVentanas() {
  std::printf("wait: the visible top-level windows (class | title | process image, pid | screen rectangle):\n");
  // A predicate that accepts every window, so every visible top-level window is listed.
  for (HWND v : PruebaVentanas::VentanasVisibles([](HWND) { return true; })) {
    const DWORD id = PruebaVentanas::ProcesoDe(v);
    RECT r{};
    GetWindowRect(v, &r);
    std::printf("  %s | %s | %s, %lu | %ld,%ld %ldx%ld\n", TextoAUtf8(PruebaVentanas::ClaseDe(v)).c_str(),
                TextoAUtf8(PruebaVentanas::TituloDe(v)).c_str(), TextoAUtf8(ImagenDeProceso(id)).c_str(),
                static_cast<unsigned long>(id), r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}

void MostrarCola(const std::wstring& ruta) {
  const std::vector<char> bytes = LeerArchivo(ruta);
  std::vector<std::string> lineas;
  std::string linea;
  // Splits on '\n' and drops '\r', so CRLF and LF traces give the same lines.
  for (char c : bytes) {
    if (c == '\n') {
      lineas.push_back(linea);
      linea.clear();
    } else if (c != '\r') {
      linea += c;
    }
  }
  // A last line without a trailing newline is still kept.
  if (!linea.empty()) lineas.push_back(linea);
  // With 25 lines desde is 0 and all 25 print; with 41 it is 1.
  const size_t desde = lineas.size() > kLineasDeTraza ? lineas.size() - kLineasDeTraza : 0;
  std::printf("wait: the trace %s, its last %zu lines:\n", TextoAUtf8(ruta).c_str(), lineas.size() - desde);
  for (size_t i = desde; i < lineas.size(); ++i) std::printf("  %s\n", lineas[i].c_str());
}

void MostrarTrazas() {
  // A copy, so adding the environment's path does not change the followed list.
  std::vector<std::wstring> trazas = Seguidas();
  const std::wstring actual = TrazaDelEntorno();
  // The path in QUENVARO_TRAZA is added only when not already followed, so no trace prints twice.
  if (!actual.empty() && std::find(trazas.begin(), trazas.end(), actual) == trazas.end()) trazas.push_back(actual);
  bool alguna = false;
  for (const std::wstring& ruta : trazas) {
    // A trace file not yet written is skipped without a message.
    if (!ExisteRuta(ruta)) continue;
    MostrarCola(ruta);
    alguna = true;
  }
  if (!alguna) std::printf("wait: no trace of a program the test started\n");
}

// screenshots/espera_<suite>_<case>_<n>.png, n counting this process's failed waits.
void GuardarPantalla() {
  // Counts across cases, so names stay unique in the process: the third failure anywhere ends in
  // _3.
  static int n = 0;
  std::string nombre = "espera";
  // Outside a running test there is no test info and the name is just espera_<n>.
  if (const testing::TestInfo* caso = testing::UnitTest::GetInstance()->current_test_info()) {
    nombre += std::string("_") + caso->test_suite_name() + "_" + caso->name();
  }
  nombre += "_" + std::to_string(++n);
  // Anything but a letter, digit or underscore becomes '_', so "Suite/0" gives "Suite_0".
  for (char& c : nombre) {
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  }
  // SM_CXSCREEN and SM_CYSCREEN give the primary screen's size, so only that screen is captured.
  const RECT pantalla{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const std::wstring ruta =
      PruebaVentanas::GuardarMapa(PruebaVentanas::CapturaDeLaPantalla(pantalla), Utf8ATexto(nombre));
  // An empty path means nothing was saved, and nothing is printed.
  if (!ruta.empty()) std::printf("wait: the screen is in %s\n", TextoAUtf8(ruta).c_str());
}

}  // namespace

void SeguirTraza(const std::wstring& ruta) {
  std::vector<std::wstring>& trazas = Seguidas();
  if (std::find(trazas.begin(), trazas.end(), ruta) == trazas.end()) trazas.push_back(ruta);
}

void ContarEsperaFallida(const std::string& que, DWORD milisegundos) {
  Intentos& intentos = IntentosDelHilo();
  const std::string fallo = que + " did not happen within " + std::to_string(milisegundos) + " ms";
  // Inside a try, only the latest miss is kept; earlier ones are overwritten.
  if (intentos.enCurso > 0) {
    intentos.ultimoFallido = fallo;
    return;
  }
  std::printf("wait: %s (%lu ms are left for waits before the entry's limit)\n", fallo.c_str(),
              static_cast<unsigned long>(PlazoDeEspera()));
  if (!intentos.ultimoFallido.empty()) {
    std::printf("wait: its last try that missed: %s\n", intentos.ultimoFallido.c_str());
  }
  // Cleared so a later, unrelated failure does not cite this wait's tries.
  intentos.ultimoFallido.clear();
  MostrarVentanas();
  MostrarTrazas();
  GuardarPantalla();
  // Flushed so the report reaches the output even if the runner stops the process next.
  std::fflush(stdout);
}

bool EsperarOContar(const std::function<bool()>& condicion, const std::string& que, DWORD milisegundos) {
  const DWORD plazo = Plazo(milisegundos);
  bool cumplida = false;
  {
    // Its scope ends before the report, so ContarEsperaFallida sees only the enclosing waits'
    // depth and prints when this wait is the outermost.
    const Intento intento;
    cumplida = PruebaVentanas::BombearHasta(condicion, plazo);
  }
  if (cumplida) {
    // The outermost wait's success drops stale misses; a nested success keeps them for the wait
    // that encloses it.
    if (IntentosDelHilo().enCurso == 0) IntentosDelHilo().ultimoFallido.clear();
    return true;
  }
  // Reports plazo, the capped time actually waited, not the time asked for.
  ContarEsperaFallida(que, plazo);
  return false;
}

HWND EsperarVentanaOContar(const std::function<bool(HWND)>& cumple, const std::string& que, DWORD milisegundos) {
  const DWORD plazo = Plazo(milisegundos);
  // No Intento here, so inside a try of EsperarOContar this miss is recorded as one of its tries.
  const HWND hallada = PruebaVentanas::EsperarVentana(cumple, plazo);
  if (!hallada) ContarEsperaFallida(que, plazo);
  return hallada;
}

HWND EsperarTituloOContar(const std::wstring& titulo, DWORD milisegundos) {
  // The lambda holds titulo by reference, which stays valid because the wait finishes before the
  // call returns.
  return EsperarVentanaOContar([&](HWND v) { return PruebaVentanas::TituloDe(v) == titulo; },
                               "a window titled \"" + TextoAUtf8(titulo) + "\"", milisegundos);
}
