// frmPrincipal: update mode, the catalogue's components brought up to date, then the launch.
#include <windows.h>

#include <memory>

#include "App.h"
#include "BaseConfig.h"
#include "HostsNube.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "Manifiesto.h"
#include "SHA256.h"
#include "Texto.h"
#include "Traza.h"
#include "Variant.h"
#include "cInternet.h"
#include "frmPrincipal.h"
#include "frmWeb.h"
#include "modInstalador.h"

namespace {

constexpr size_t kLargoExtension = 3;  // ".7z"
// The folder where a component is prepared: "<prefix><app id>" inside the program folder.
constexpr wchar_t kPrefijoPreparacion[] = L".preparacion_";

// Size first, so a wrong file is not read through; then the digest, case ignored.
bool Verificado(const std::wstring& ruta, const std::wstring& sha, long long tam, const wchar_t* etiqueta) {
  const long long largo = LongitudArchivo(ruta);
  if (largo == tam) {
    const std::wstring calculado = CalcularSHA256(ruta);
    if (IgualesSinMayusculas(calculado, sha)) return true;
    Traza({etiqueta + calculado, std::to_wstring(largo)});
  } else {
    Traza({etiqueta + std::wstring(L"longitud"), std::to_wstring(largo)});
  }
  return false;
}

// The folder, inside the program folder, where a new file is downloaded, unpacked and verified
// before it replaces the installed one: a failed or cancelled update leaves the installed file
// and its row as they were. It goes with what it holds however the installation ends; a
// leftover of an interrupted run goes first.
class Preparacion {
 public:
  Preparacion(const std::wstring& carpeta, int32_t id, const std::wstring& nombre)
      : ruta_(UnirRuta(carpeta, kPrefijoPreparacion + std::to_wstring(id))), nombre_(nombre) {
    Vaciar();
    if (!ruta_.empty()) CreateDirectoryW(ruta_.c_str(), nullptr);
  }
  ~Preparacion() { Vaciar(); }
  Preparacion(const Preparacion&) = delete;
  Preparacion& operator=(const Preparacion&) = delete;

  bool Lista() const { return !ruta_.empty() && ExisteCarpeta(ruta_); }
  const std::wstring& Ruta() const { return ruta_; }
  std::wstring Archivo() const { return ruta_ + L"\\" + nombre_; }
  std::wstring Desempacado() const { return ruta_ + L"\\" + nombre_.substr(0, nombre_.size() - kLargoExtension); }

 private:
  // Whatever the download or the decoder left there goes with it.
  void Vaciar() const {
    if (ruta_.empty()) return;
    WIN32_FIND_DATAW datos;
    const std::unique_ptr<void, decltype(&FindClose)> busqueda(FindFirstFileW((ruta_ + L"\\*").c_str(), &datos),
                                                                &FindClose);
    if (busqueda.get() != INVALID_HANDLE_VALUE) {
      do {
        if (!(datos.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((ruta_ + L"\\" + datos.cFileName).c_str());
      } while (FindNextFileW(busqueda.get(), &datos));
    }
    RemoveDirectoryW(ruta_.c_str());
  }

  std::wstring ruta_;
  std::wstring nombre_;
};

// Moves the verified file over the installed one. A program just ended lets go of its file a
// moment later, so a refusal is tried again for a few seconds.
bool Reemplazar(const std::wstring& nuevo, const std::wstring& destino) {
  constexpr int kIntentos = 20;
  for (int intento = 1; intento <= kIntentos; ++intento) {
    if (MoveFileExW(nuevo.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    if (intento < kIntentos) Sleep(250);
  }
  return false;
}

// A number as the catalogue or a row gives it; false when the value is not one.
bool Entero(const Variant& valor, long long& numero) {
  if (valor.IsNull() || valor.IsEmpty() || valor.IsObject() || !IsNumeric(valor)) return false;
  numero = CLngLng(valor);
  return true;
}

}  // namespace

void frmPrincipal::ProgresoDescarga(short porcentaje) {
  Progreso.Value(ValorDeProgreso(IndiceElemento, TotalElementos, porcentaje));
  // The window keeps answering during a download, so that Cancel can stop it.
  DoEvents();
}

bool frmPrincipal::AppAlDia(int32_t id, const Variant& version) const {
  long long pedida = 0;
  if (!BaseConfig || !Entero(version, pedida)) return false;
  const auto filas = BaseConfig->Consultar(L"SELECT Nombre, Version, Tam, Sha FROM Apps WHERE ID_App = ?;", Variant(id));
  if (!filas || filas->Count() == 0) return false;
  const auto fila = filas->Item(1).Como<Collection>();
  if (!fila || !fila->ContieneClave(L"Nombre") || fila->Item(L"Nombre").IsNull()) return false;
  const std::wstring ruta = UnirRuta(carpeta_, CStr(fila->Item(L"Nombre")));
  if (ruta.empty() || !ExisteArchivo(ruta)) return false;
  long long instalada = 0, tam = 0;
  if (!Entero(fila->Item(L"Version"), instalada) || instalada != pedida) return false;
  if (!Entero(fila->Item(L"Tam"), tam) || LongitudArchivo(ruta) != tam) return false;
  const std::wstring* sha = fila->Item(L"Sha").Texto();
  return sha && IgualesSinMayusculas(CalcularSHA256(ruta), *sha);
}

void frmPrincipal::ActualizarYLanzar(int32_t ID) {
  ComenzarActualizacion();
  ActualizarComponentes(ID);
  if (Detenida()) return;
  actualizando_ = false;
}

void frmPrincipal::ActualizarComponentes(int32_t ID) {
  long estado = 0;
  const std::wstring ruta = L"/" + std::to_wstring(ID) + L"/l";
  const auto cat = ClienteActualizacion ? ClienteActualizacion->ObtenerJson(ruta, estado) : std::make_shared<Dictionary>();
  Repintar();
  if (cancelado_) return;
  // Without a catalogue nothing is updated, but the installed program still runs.
  const bool leido = estado == 200 && !cat->Keys().empty();
  if (!leido) {
    Traza({L"ActualizarYLanzar", L"Sin actualizar: no se pudo leer el catálogo " + ruta + L" de " + HostsNube::Actualizaciones(),
           L"estado " + std::to_wstring(estado)});
  }
  if (ExisteClave(*cat, L"m")) {
    if (const std::wstring* mensaje = cat->Item(L"m").Texto()) lblMensaje.Caption(*mensaje);
  }
  const std::wstring fallo = ActualizarEntradas(*cat);
  if (cancelado_) return;
  if (!fallo.empty()) {
    // A failed component leaves the installed files as they were: the program starts as it is.
    Traza({L"ActualizarYLanzar", L"Sin actualizar", fallo});
    lblMensaje.Caption(fallo);
  }
  // A catalogue that names no program (or none at all) starts the one it was asked for.
  const Variant programa = ExisteClave(*cat, L"e") ? cat->Item(L"e") : Variant(ID);
  const Variant nombre =
      BaseConfig ? BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", programa) : Variant();
  const std::wstring* texto = nombre.Texto();
  const std::wstring ejecutable = texto ? UnirRuta(carpeta_, *texto) : L"";
  if (ejecutable.empty() || !ExisteArchivo(ejecutable)) {
    if (!fallo.empty()) return;
    Progreso.Value(0);
    lblMensaje.Caption(leido ? L"No se encontró el programa instalado que se debe iniciar"
                             : L"No se pudo leer el catálogo de " + HostsNube::Actualizaciones() +
                                   L" y Quenvaro no está instalado.");
    return;
  }
  if (fallo.empty()) {
    Progreso.Value(100);
    lblMensaje.Caption(L"Lanzando aplicación");
  }
  Repintar();
  if (cancelado_) return;
  if (!Lanzar(ejecutable)) {
    lblMensaje.Caption(L"No se pudo ejecutar la aplicacion por favor valide bloqueos del antivirus");
    return;
  }
  Unload();
}

std::wstring frmPrincipal::ActualizarEntradas(const Dictionary& cat) {
  const auto entradas = ExisteClave(cat, L"c") ? cat.Item(L"c").Como<Collection>() : nullptr;
  if (!entradas) return L"";
  TotalElementos = static_cast<int16_t>(entradas->Count());
  for (IndiceElemento = 1; IndiceElemento <= TotalElementos; ++IndiceElemento) {
    if (cancelado_) return L"";
    Progreso.Value(ValorDeProgreso(IndiceElemento, TotalElementos, 0));
    const auto e = entradas->Item(static_cast<long>(IndiceElemento)).Como<Dictionary>();
    long long id = 0;
    if (!e || !ExisteClave(*e, L"i") || !Entero(e->Item(L"i"), id) || !ExisteClave(*e, L"v")) {
      return L"Error actualizando control: entrada " + std::to_wstring(IndiceElemento) + L" del catálogo no válida";
    }
    const auto app = static_cast<int32_t>(id);
    if (AppAlDia(app, e->Item(L"v"))) continue;
    motivo_.clear();
    omitido_ = false;
    if (!InstalarApp(app)) {
      if (cancelado_) return L"";
      return L"Error actualizando control " + std::to_wstring(app) + (motivo_.empty() ? L"" : L": " + motivo_);
    }
    if (omitido_) continue;
    // A component recorded at another version than the catalogue's would be handed back by
    // the main program's own check at its next start, over and over.
    if (!AppAlDia(app, e->Item(L"v"))) {
      const Variant& version = e->Item(L"v");
      return L"Error actualizando control " + std::to_wstring(app) + L": la versión publicada no es la del catálogo (" +
             (version.IsNull() || version.IsObject() ? std::wstring(L"?") : CStr(version)) + L")";
    }
  }
  return L"";
}

bool frmPrincipal::FallaDeManifiesto(int32_t ID, const std::wstring& texto) {
  Traza({L"InstalarApp", L"Manifiesto no válido para ID=" + std::to_wstring(ID), texto});
  motivo_ = texto;
  return false;
}

bool frmPrincipal::InstalarApp(int32_t ID) {
  long estado = 0;
  if (!ClienteActualizacion) return false;
  const auto manifiesto = ClienteActualizacion->ObtenerJson(L"/" + std::to_wstring(ID) + L"/v", estado);
  if (!ExisteClave(*manifiesto, L"nombre")) return false;
  const std::wstring* texto = manifiesto->Item(L"nombre").Texto();
  if (!texto || !EsNombreDeArchivoSeguro(*texto)) return FallaDeManifiesto(ID, L"el nombre del archivo no es válido");
  DatosManifiesto datos;
  if (const std::wstring falta = LeerManifiesto(*manifiesto, datos); !falta.empty()) return FallaDeManifiesto(ID, falta);

  const std::wstring nombre = *texto;
  const std::wstring instalado = nombre.substr(0, nombre.size() - kLargoExtension);
  const Preparacion preparacion(carpeta_, ID, nombre);
  if (!preparacion.Lista()) return false;
  const std::wstring archivo = preparacion.Archivo();
  if (!ClienteDescargas || !ClienteDescargas->DescargarArchivo(UnirURL(datos.url, nombre), archivo)) {
    if (cancelado_) return false;
    const int16_t resultado =
        DescargaManual(archivo, UnirURL(L"https://" + HostsNube::Actualizaciones() + datos.url, nombre));
    if (resultado == frmWeb::kSinActualizar) {
      omitido_ = true;
      return true;
    }
    if (resultado != frmWeb::kDescargado) return false;
  }
  if (!ExisteArchivo(archivo) || !Verificado(archivo, datos.shazip, datos.tamzip, L"shazip: ")) {
    motivo_ = L"el archivo descargado no coincide con el manifiesto";
    return false;
  }
  if (!Descomprimir(archivo, preparacion.Ruta())) {
    motivo_ = L"el archivo descargado no se pudo desempacar";
    return false;
  }
  if (!Verificado(preparacion.Desempacado(), datos.sha256, datos.tambytes, L"sha256: ")) {
    motivo_ = L"el archivo desempacado no coincide con el manifiesto";
    return false;
  }
  if (cancelado_) return false;
  // Only now, with the new file verified, is a running copy from this folder ended.
  const std::wstring destino = UnirRuta(carpeta_, instalado);
  if (LCase(nombre).ends_with(L".exe.7z")) TerminarProcesosEnCarpeta(carpeta_, instalado);
  if (!Reemplazar(preparacion.Desempacado(), destino)) {
    Traza({L"InstalarApp", L"No se pudo reemplazar", destino, std::to_wstring(GetLastError())});
    motivo_ = L"no se pudo reemplazar " + instalado + L" (¿está abierto?)";
    return false;
  }
  if (BaseConfig) {
    BaseConfig->EjecutarInsercion(
        L"INSERT OR REPLACE INTO Apps (ID_App,Nombre, Version, Tam, Sha) VALUES (?, ?, ?, ?, ?);",
        Arreglo({Variant(ID), Variant(instalado), Variant(datos.version),
                 Variant(static_cast<int32_t>(datos.tambytes)), Variant(datos.sha256)}));
  }
  return true;
}

int16_t frmPrincipal::DescargaManual(const std::wstring& archivo, const std::wstring& url) {
  auto ventana = std::make_unique<frmWeb>();
  ventana->Destino(archivo);
  ventana->URL(url);
  ventana->Show(vbModal, this);
  const int16_t resultado = ventana->Resultado();
  ventana->Unload();
  return resultado;
}
