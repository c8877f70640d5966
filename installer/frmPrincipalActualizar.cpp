// frmPrincipal: update mode, the catalogue's components brought up to date, then the launch.
#include <windows.h>

#include <memory>

#include "Actualizacion.h"
#include "ActualizacionFallida.h"
#include "App.h"
#include "Archivos.h"
#include "BaseConfig.h"
#include "Err.h"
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
// The main program's file, as the installation writes it.
constexpr wchar_t kPrograma[] = L"Quenvaro.exe";
constexpr wchar_t kSinPrograma[] = L"No se encontró el programa instalado que se debe iniciar";
// How long a component that another program holds (an antivirus scanning it) is waited for, as
// the launcher waits for one before registering it.
constexpr int16_t kEsperaComponente = 15;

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

bool frmPrincipal::AppAlDia(int32_t id, long long pedida) {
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
  if (!sha) return false;
  if (!EsperarComponente(ruta)) {
    if (!Sigue()) return false;
    // Still held at the bound: the digest raises, and the update goes out naming the file.
    Traza({L"ActualizarYLanzar", L"Componente retenido", ruta});
  }
  return IgualesSinMayusculas(CalcularSHA256(ruta), *sha);
}

bool frmPrincipal::EsperarComponente(const std::wstring& ruta) {
  for (int16_t segundo = 0; segundo < kEsperaComponente; ++segundo) {
    if (EsperarArchivo(ruta, 1, false)) return true;
    if (segundo == 0) {
      lblMensaje.Caption(L"Esperando que otro programa libere " + NombreEnRuta(ruta) + L"...");
    }
    if (!Repintar()) return false;
  }
  return false;
}

void frmPrincipal::ActualizarYLanzar(int32_t ID) {
  Actualizacion().Comenzar();
  omitidos_ = false;
  ActualizarComponentes(ID);
  if (Detenida(ID)) return;
  if (Actualizacion().EnCurso()) Actualizacion().Terminar();
}

std::wstring frmPrincipal::ConfiguracionNoDisponible() const {
  if (BaseConfig && BaseConfig->Abierta()) return L"";
  const std::wstring ruta = BaseConfig && !BaseConfig->Ruta().empty() ? BaseConfig->Ruta() : carpeta_ + L"\\quenvaro.ini";
  return L"No se pudo abrir " + ArchivoDeConfiguracion(ruta);
}

bool frmPrincipal::LeerCatalogo(int32_t ID) {
  long estado = 0;
  const std::wstring ruta = L"/" + std::to_wstring(ID) + L"/l";
  catalogo_ = ClienteActualizacion ? ClienteActualizacion->ObtenerJson(ruta, estado) : std::make_shared<Dictionary>();
  const bool leido = estado == 200 && !catalogo_->Keys().empty();
  if (!leido) {
    Traza({L"ActualizarYLanzar", L"Sin actualizar: no se pudo leer el catálogo " + ruta + L" de " + HostsNube::Actualizaciones(),
           L"estado " + std::to_wstring(estado)});
  }
  return leido;
}

void frmPrincipal::ActualizarComponentes(int32_t ID) {
  const bool leido = LeerCatalogo(ID);
  if (!Repintar()) return;
  const Dictionary& cat = *catalogo_;
  if (ExisteClave(cat, L"m")) {
    if (const std::wstring* mensaje = cat.Item(L"m").Texto()) lblMensaje.Caption(*mensaje);
  }
  std::wstring fallo = ConfiguracionNoDisponible();
  if (fallo.empty() && !leido) {
    const std::wstring catalogo = L"No se pudo leer el catálogo de " + HostsNube::Actualizaciones();
    SinActualizar(ID, catalogo + L".", true, catalogo + L" y Quenvaro no está instalado.");
    return;
  }
  if (fallo.empty()) fallo = ActualizarEntradas(cat);
  if (!Sigue()) return;
  // A component left out in the manual window is remembered as a failure: it is not handed
  // back to this installer at every sign-in of the day.
  if (!fallo.empty() || omitidos_) {
    SinActualizar(ID, fallo);
    return;
  }
  // A full update forgets a failure remembered for the catalogue.
  if (VersionPropia(cat, ID)) OlvidarActualizacionFallida(ID);
  const std::wstring ejecutable = ProgramaInstalado(ID);
  if (ejecutable.empty()) {
    Progreso.Value(0);
    lblMensaje.Caption(kSinPrograma);
    return;
  }
  Progreso.Value(100);
  lblMensaje.Caption(L"Lanzando aplicación");
  // Everything is current: a cancel pressed now changes nothing.
  Refresh();
  DoEvents();
  if (!Loaded()) return;
  Iniciar(ejecutable, L"");
}

bool frmPrincipal::Detenida(int32_t ID) {
  if (!Actualizacion().Cancelada() || !Loaded()) return false;
  Traza({L"ActualizarYLanzar", L"Cancelado por el usuario"});
  // The user's choice, not a failure of the version, so not remembered as one; the launcher's
  // next start finds its hand-over unfinished and says so.
  SinActualizar(ID, L"Se canceló la actualización de Quenvaro.", false);
  return true;
}

bool frmPrincipal::RecordarFallo(int32_t ID) {
  // A way out before the update read the catalogue reads it now for its version.
  if (!catalogo_) LeerCatalogo(ID);
  const std::optional<int32_t> version = VersionPropia(*catalogo_, ID);
  return !version || RecordarActualizacionFallida(ID, *version);
}

std::wstring frmPrincipal::ProgramaInstalado(int32_t ID) const {
  // A catalogue that names no program (or none at all) starts the one it was asked for.
  const Variant programa = catalogo_ && ExisteClave(*catalogo_, L"e") ? catalogo_->Item(L"e") : Variant(ID);
  if (BaseConfig && BaseConfig->Abierta()) {
    const Variant fila = BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", programa);
    const std::wstring* nombre = fila.Texto();
    const std::wstring ruta = nombre && !nombre->empty() ? UnirRuta(carpeta_, *nombre) : L"";
    if (!ruta.empty() && ExisteArchivo(ruta)) return ruta;
  }
  // Without the settings file (its engine not prepared, or the file damaged), or without the
  // program's row, the main program is the one the installer put there.
  const std::wstring ruta = UnirRuta(carpeta_, kPrograma);
  return ExisteArchivo(ruta) ? ruta : L"";
}

void frmPrincipal::SinActualizar(int32_t ID, const std::wstring& fallo, bool recordar, const std::wstring& sinPrograma) {
  if (!fallo.empty()) Traza({L"ActualizarYLanzar", L"Sin actualizar", fallo});
  const bool recordado = !recordar || RecordarFallo(ID);
  Actualizacion().Terminar();
  if (!Loaded()) return;
  if (!fallo.empty()) lblMensaje.Caption(fallo);
  const std::wstring ejecutable = ProgramaInstalado(ID);
  if (ejecutable.empty()) {
    Progreso.Value(0);
    lblMensaje.Caption(!sinPrograma.empty() ? sinPrograma : !fallo.empty() ? fallo : kSinPrograma);
    return;
  }
  // Left out by the user in the manual window: nothing to tell.
  if (fallo.empty()) {
    Iniciar(ejecutable, kSinActualizar);
    return;
  }
  std::wstring aviso = fallo;
  if (!recordado) {
    aviso += L"\r\n\r\nNo se pudo guardar este fallo: Quenvaro intentará actualizarse de nuevo en su próximo inicio.";
  }
  if (ProgramaEnEjecucion(ejecutable)) {
    Avisar(aviso + L"\r\n\r\nQuenvaro sigue abierto con la versión instalada.");
  } else {
    // Created held, so that the box comes before the program's windows and says whether it
    // could start; it runs once the box is answered, and skips the hand-over to this installer.
    Lanzar(ejecutable, kSinActualizar, [&](bool creado) {
      Avisar(aviso + L"\r\n\r\n" +
             (creado ? L"Quenvaro se iniciará con la versión instalada."
                     : L"No se pudo iniciar la versión instalada (\"" + ejecutable +
                           L"\"): valide los bloqueos del antivirus o vuelva a instalar Quenvaro."));
    });
  }
  if (Loaded()) Unload();
}

void frmPrincipal::SinActualizarPorError(int32_t ID, const ErrorVB& error) {
  Traza({L"ActualizarYLanzar", L"Error " + std::to_wstring(error.Number()), error.Source(), error.Description()});
  SinActualizar(ID, L"Error actualizando Quenvaro: error " + std::to_wstring(error.Number()) + L" (" + error.Description() +
                        L")" + (error.Source().empty() ? L"" : L" en \"" + error.Source() + L"\"") + L".");
}

void frmPrincipal::Avisar(const std::wstring& texto) {
  // The launcher that handed over has ended and another program may be in front.
  MsgBoxAlFrente(texto, vbExclamation, kTituloFallo);
}

void frmPrincipal::Iniciar(const std::wstring& ejecutable, const std::wstring& argumentos) {
  if (!Lanzar(ejecutable, argumentos, nullptr)) {
    lblMensaje.Caption(L"No se pudo ejecutar la aplicacion por favor valide bloqueos del antivirus");
    return;
  }
  Actualizacion().Terminar();
  Unload();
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
    if (!Sigue()) return L"";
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
  const std::wstring instalado = NombreEnRuta(destino);
  const auto noEscrita = [&] {
    Traza({L"InstalarApp", L"No se pudo registrar ID=" + std::to_wstring(ID), BaseConfig ? BaseConfig->UltimoError() : L""});
    return Falla(L"no se pudo escribir en " + ArchivoDeConfiguracion(BaseConfig ? BaseConfig->Ruta() : L""));
  };
  if (!BaseConfig || !BaseConfig->Abierta() || !BaseConfig->Comenzar()) return noEscrita();
  // Judged by the rows written, as the launcher does: the row id is the catalogue's id, which
  // may be negative.
  if (BaseConfig->EjecutarCambio(
          L"INSERT OR REPLACE INTO Apps (ID_App,Nombre, Version, Tam, Sha) VALUES (?, ?, ?, ?, ?);",
          Arreglo({Variant(ID), Variant(instalado), Variant(datos.version), Variant(static_cast<int32_t>(datos.tambytes)),
                   Variant(datos.sha256)})) < 1) {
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
