// frmPrincipal: update mode, the catalogue's components brought up to date, then the launch.
#include <windows.h>

#include <memory>

#include "Actualizacion.h"
#include "ActualizacionFallida.h"
#include "App.h"
#include "BaseConfig.h"
#include "HostsNube.h"
#include "InstalacionArchivos.h"
#include "InstalacionProcesos.h"
#include "Manifiesto.h"
#include "MsgBox.h"
#include "Preparacion.h"
#include "SHA256.h"
#include "Texto.h"
#include "Traza.h"
#include "Variant.h"
#include "cInternet.h"
#include "frmPrincipal.h"
#include "frmWeb.h"

namespace {

constexpr size_t kLargoExtension = 3;  // ".7z"
constexpr wchar_t kTituloFallo[] = L"Actualización de Quenvaro";

// A number as the catalogue or a row gives it; false when the value is not one.
bool Entero(const Variant& valor, long long& numero) {
  if (valor.IsNull() || valor.IsEmpty() || valor.IsObject() || !IsNumeric(valor)) return false;
  numero = CLngLng(valor);
  return true;
}

// A catalogue entry's id "i" and version "v"; false when it lacks either as a number.
bool LeerEntrada(const Variant& elemento, long long& id, long long& version) {
  const auto e = elemento.Como<Dictionary>();
  return e && ExisteClave(*e, L"i") && Entero(e->Item(L"i"), id) && ExisteClave(*e, L"v") &&
         Entero(e->Item(L"v"), version);
}

// The version the catalogue names for its own program (entry "i" = ID), when it names one.
std::optional<int32_t> VersionPropia(const Dictionary& cat, int32_t ID) {
  const auto entradas = ExisteClave(cat, L"c") ? cat.Item(L"c").Como<Collection>() : nullptr;
  if (!entradas) return std::nullopt;
  for (const Variant& elemento : *entradas) {
    long long id = 0, version = 0;
    if (LeerEntrada(elemento, id, version) && id == ID) return static_cast<int32_t>(version);
  }
  return std::nullopt;
}

// The settings file as a message names it: its path, and the engine's error when there is one.
std::wstring ArchivoDeConfiguracion(const std::wstring& ruta) {
  return L"el archivo de configuración \"" + ruta + L"\"" +
         (BaseConfig && !BaseConfig->UltimoError().empty() ? L" (" + BaseConfig->UltimoError() + L")" : L"");
}

}  // namespace

void frmPrincipal::ProgresoDescarga(short porcentaje) {
  if (!Loaded()) return;
  Progreso.Value(ValorDeProgreso(IndiceElemento, TotalElementos, porcentaje));
  // The window keeps answering during a download, so that Cancel can stop it.
  DoEvents();
}

bool frmPrincipal::AppAlDia(int32_t id, long long pedida) const {
  if (!BaseConfig) return false;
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
  Actualizacion().Comenzar();
  omitidos_ = false;
  ActualizarComponentes(ID);
  if (Detenida()) return;
  if (Actualizacion().EnCurso()) Actualizacion().Terminar();
}

std::wstring frmPrincipal::ConfiguracionNoDisponible() const {
  if (BaseConfig && BaseConfig->Abierta()) return L"";
  const std::wstring ruta = BaseConfig && !BaseConfig->Ruta().empty() ? BaseConfig->Ruta() : carpeta_ + L"\\quenvaro.ini";
  return L"No se pudo abrir " + ArchivoDeConfiguracion(ruta);
}

void frmPrincipal::ActualizarComponentes(int32_t ID) {
  long estado = 0;
  const std::wstring ruta = L"/" + std::to_wstring(ID) + L"/l";
  const auto cat = ClienteActualizacion ? ClienteActualizacion->ObtenerJson(ruta, estado) : std::make_shared<Dictionary>();
  if (!Repintar()) return;
  // Without a catalogue nothing is updated, but the installed program still runs.
  const bool leido = estado == 200 && !cat->Keys().empty();
  if (!leido) {
    Traza({L"ActualizarYLanzar", L"Sin actualizar: no se pudo leer el catálogo " + ruta + L" de " + HostsNube::Actualizaciones(),
           L"estado " + std::to_wstring(estado)});
  }
  if (ExisteClave(*cat, L"m")) {
    if (const std::wstring* mensaje = cat->Item(L"m").Texto()) lblMensaje.Caption(*mensaje);
  }
  std::wstring fallo = ConfiguracionNoDisponible();
  if (fallo.empty()) fallo = ActualizarEntradas(*cat);
  if (!Sigue()) return;
  if (const std::optional<int32_t> version = VersionPropia(*cat, ID)) {
    // A failure, or a component left out in the manual window, is not handed back to this
    // installer at every sign-in of the day; a full update forgets it.
    if (!fallo.empty() || omitidos_) {
      RecordarActualizacionFallida(ID, *version);
    } else {
      OlvidarActualizacionFallida(ID);
    }
  }
  if (!fallo.empty()) Traza({L"ActualizarYLanzar", L"Sin actualizar", fallo});
  // A catalogue that names no program (or none at all) starts the one it was asked for.
  const Variant programa = ExisteClave(*cat, L"e") ? cat->Item(L"e") : Variant(ID);
  const Variant nombre = BaseConfig && BaseConfig->Abierta()
                             ? BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", programa)
                             : Variant();
  const std::wstring* texto = nombre.Texto();
  const std::wstring ejecutable = texto ? UnirRuta(carpeta_, *texto) : L"";
  const bool instalado = !ejecutable.empty() && ExisteArchivo(ejecutable);
  if (!fallo.empty()) {
    IniciarTrasFallo(fallo, instalado ? ejecutable : L"");
    return;
  }
  if (!instalado) {
    Progreso.Value(0);
    lblMensaje.Caption(leido ? L"No se encontró el programa instalado que se debe iniciar"
                             : L"No se pudo leer el catálogo de " + HostsNube::Actualizaciones() +
                                   L" y Quenvaro no está instalado.");
    return;
  }
  Progreso.Value(100);
  lblMensaje.Caption(L"Lanzando aplicación");
  if (!Repintar()) return;
  Iniciar(ejecutable);
}

void frmPrincipal::IniciarTrasFallo(const std::wstring& fallo, const std::wstring& ejecutable) {
  lblMensaje.Caption(fallo);
  if (ejecutable.empty()) {
    Progreso.Value(0);
    return;
  }
  MsgBox(fallo + L"\r\n\r\nQuenvaro se iniciará con la versión instalada.", vbExclamation, kTituloFallo);
  if (!Sigue()) return;
  Iniciar(ejecutable);
}

bool frmPrincipal::Iniciar(const std::wstring& ejecutable) {
  if (!Lanzar(ejecutable)) {
    lblMensaje.Caption(L"No se pudo ejecutar la aplicacion por favor valide bloqueos del antivirus");
    return false;
  }
  Actualizacion().Terminar();
  Unload();
  return true;
}

std::wstring frmPrincipal::ActualizarEntradas(const Dictionary& cat) {
  const auto entradas = ExisteClave(cat, L"c") ? cat.Item(L"c").Como<Collection>() : nullptr;
  if (!entradas) return L"";
  TotalElementos = static_cast<int16_t>(entradas->Count());
  for (IndiceElemento = 1; IndiceElemento <= TotalElementos; ++IndiceElemento) {
    if (!Sigue()) return L"";
    Progreso.Value(ValorDeProgreso(IndiceElemento, TotalElementos, 0));
    long long id = 0, version = 0;
    if (!LeerEntrada(entradas->Item(static_cast<long>(IndiceElemento)), id, version)) {
      return L"Error actualizando control: entrada " + std::to_wstring(IndiceElemento) + L" del catálogo no válida";
    }
    const auto app = static_cast<int32_t>(id);
    if (AppAlDia(app, version)) continue;
    motivo_.clear();
    componente_.clear();
    omitido_ = false;
    if (!InstalarApp(app, version)) {
      if (!Sigue()) return L"";
      return L"Error actualizando control " + std::to_wstring(app) + (componente_.empty() ? L"" : L" (" + componente_ + L")") +
             (motivo_.empty() ? L"" : L": " + motivo_);
    }
    omitidos_ = omitidos_ || omitido_;
  }
  return L"";
}

bool frmPrincipal::Falla(const std::wstring& texto) {
  motivo_ = texto;
  return false;
}

bool frmPrincipal::FallaDeManifiesto(int32_t ID, const std::wstring& texto) {
  Traza({L"InstalarApp", L"Manifiesto no válido para ID=" + std::to_wstring(ID), texto});
  return Falla(texto);
}

bool frmPrincipal::InstalarApp(int32_t ID, std::optional<long long> version) {
  long estado = 0;
  if (!ClienteActualizacion) return false;
  const auto manifiesto = ClienteActualizacion->ObtenerJson(L"/" + std::to_wstring(ID) + L"/v", estado);
  if (!Sigue()) return false;
  if (!ExisteClave(*manifiesto, L"nombre")) return Falla(L"no se pudo leer su manifiesto");
  const std::wstring* texto = manifiesto->Item(L"nombre").Texto();
  if (!texto || !EsNombreDeArchivoSeguro(*texto)) return FallaDeManifiesto(ID, L"el nombre del archivo no es válido");
  const std::wstring nombre = *texto;
  const std::wstring instalado = nombre.substr(0, nombre.size() - kLargoExtension);
  componente_ = instalado;
  DatosManifiesto datos;
  if (const std::wstring falta = LeerManifiesto(*manifiesto, datos); !falta.empty()) return FallaDeManifiesto(ID, falta);
  // A manifest of another version than the catalogue's would be recorded at that version and
  // handed back by the main program's own check at its next start: nothing is downloaded.
  if (version && datos.version != *version) {
    Traza({L"InstalarApp", L"Versión del manifiesto " + std::to_wstring(datos.version) + L" para ID=" + std::to_wstring(ID),
           L"catálogo " + std::to_wstring(*version)});
    return Falla(L"la versión publicada no es la del catálogo (" + std::to_wstring(*version) + L")");
  }

  const Preparacion preparacion(carpeta_, std::to_wstring(ID), instalado);
  if (!preparacion.Lista()) return Falla(L"no se pudo crear la carpeta " + preparacion.Ruta());
  const std::wstring archivo = preparacion.Empacado();
  if (!ClienteDescargas || !ClienteDescargas->DescargarArchivo(UnirURL(datos.url, nombre), archivo)) {
    if (!Sigue()) return false;
    const int16_t resultado =
        DescargaManual(archivo, UnirURL(L"https://" + HostsNube::Actualizaciones() + datos.url, nombre));
    if (!Sigue()) return false;
    if (resultado == frmWeb::kSinActualizar) {
      omitido_ = true;
      return true;
    }
    if (resultado != frmWeb::kDescargado) return Falla(L"no se pudo descargar " + nombre);
  }
  if (!Sigue()) return false;
  if (!preparacion.EmpacadoCoincide(datos.shazip, datos.tamzip)) {
    return Falla(L"el archivo descargado no coincide con el manifiesto");
  }
  if (const std::wstring error = preparacion.Desempacar(DecodificadorDelInstalador(carpeta_)); !error.empty()) {
    return Falla(error);
  }
  if (!preparacion.NuevoCoincide(datos.sha256, datos.tambytes)) {
    return Falla(L"el archivo desempacado no coincide con el manifiesto");
  }
  if (!Sigue()) return false;
  return Registrar(ID, preparacion, datos);
}

bool frmPrincipal::Registrar(int32_t ID, const Preparacion& preparacion, const DatosManifiesto& datos) {
  const std::wstring& destino = preparacion.Destino();
  const std::wstring instalado = destino.substr(destino.find_last_of(L'\\') + 1);
  const auto noEscrita = [&] {
    Traza({L"InstalarApp", L"No se pudo registrar ID=" + std::to_wstring(ID), BaseConfig ? BaseConfig->UltimoError() : L""});
    return Falla(L"no se pudo escribir en " + ArchivoDeConfiguracion(BaseConfig ? BaseConfig->Ruta() : L""));
  };
  if (!BaseConfig || !BaseConfig->Abierta() || !BaseConfig->Comenzar()) return noEscrita();
  if (BaseConfig->EjecutarInsercion(
          L"INSERT OR REPLACE INTO Apps (ID_App,Nombre, Version, Tam, Sha) VALUES (?, ?, ?, ?, ?);",
          Arreglo({Variant(ID), Variant(instalado), Variant(datos.version), Variant(static_cast<int32_t>(datos.tambytes)),
                   Variant(datos.sha256)})) < 0) {
    BaseConfig->Revertir();
    return noEscrita();
  }
  // Only now, with the new file verified and its row ready, is a running copy from this folder
  // ended.
  if (LCase(instalado).ends_with(L".exe")) TerminarProcesosEnCarpeta(carpeta_, instalado);
  if (!preparacion.Reemplazar()) {
    BaseConfig->Revertir();
    return Falla(L"no se pudo reemplazar " + instalado + L" (¿está abierto?)");
  }
  if (!BaseConfig->Confirmar()) return noEscrita();
  return true;
}

int16_t frmPrincipal::DescargaManual(const std::wstring& archivo, const std::wstring& url) {
  auto ventana = std::make_unique<frmWeb>();
  ventana->Destino(archivo);
  ventana->URL(url);
  ventana->Show(vbModal, this);
  const int16_t resultado = ventana->Resultado();
  if (ventana->Loaded()) ventana->Unload();
  return resultado;
}
