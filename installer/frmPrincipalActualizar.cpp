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
  // An unverified file is never left where it could be used.
  DeleteFileW(ruta.c_str());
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
  long estado = 0;
  const auto cat = ClienteActualizacion ? ClienteActualizacion->ObtenerJson(L"/" + std::to_wstring(ID) + L"/l", estado)
                                        : std::make_shared<Dictionary>();
  Repintar();
  if (ExisteClave(*cat, L"m")) lblMensaje.Caption(CStr(cat->Item(L"m")));
  const auto entradas = ExisteClave(*cat, L"c") ? cat->Item(L"c").Como<Collection>() : nullptr;
  if (entradas) {
    TotalElementos = static_cast<int16_t>(entradas->Count());
    for (IndiceElemento = 1; IndiceElemento <= TotalElementos; ++IndiceElemento) {
      Progreso.Value(ValorDeProgreso(IndiceElemento, TotalElementos, 0));
      const auto e = entradas->Item(static_cast<long>(IndiceElemento)).Como<Dictionary>();
      long long id = 0;
      if (!e || !ExisteClave(*e, L"i") || !Entero(e->Item(L"i"), id) || !ExisteClave(*e, L"v")) {
        lblMensaje.Caption(L"Error actualizando control: entrada " + std::to_wstring(IndiceElemento) +
                           L" del catálogo no válida");
        return;
      }
      const auto app = static_cast<int32_t>(id);
      if (AppAlDia(app, e->Item(L"v"))) continue;
      motivo_.clear();
      omitido_ = false;
      if (!InstalarApp(app)) {
        lblMensaje.Caption(L"Error actualizando control " + std::to_wstring(app) + (motivo_.empty() ? L"" : L": " + motivo_));
        return;
      }
      // A component recorded at another version than the catalogue's would be handed back by
      // the main program's own check at its next start, over and over.
      if (omitido_) continue;
      if (!AppAlDia(app, e->Item(L"v"))) {
        lblMensaje.Caption(L"Error actualizando control " + std::to_wstring(app) +
                           L": la versión publicada no es la del catálogo (" + CStr(e->Item(L"v")) + L")");
        return;
      }
    }
  }
  Progreso.Value(100);
  lblMensaje.Caption(L"Lanzando aplicación");
  Repintar();
  if (!ExisteClave(*cat, L"e") || !BaseConfig) return;
  const Variant nombre = BaseConfig->Escalar(L"SELECT Nombre FROM Apps WHERE ID_App = ?;", Variant(cat->Item(L"e")));
  if (nombre.IsNull() || nombre.IsEmpty()) return;
  const std::wstring ruta = UnirRuta(carpeta_, CStr(nombre));
  if (ruta.empty() || !ExisteArchivo(ruta)) return;
  if (!Lanzar(ruta)) {
    lblMensaje.Caption(L"No se pudo ejecutar la aplicacion por favor valide bloqueos del antivirus");
    return;
  }
  Unload();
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
  const std::wstring archivo = UnirRuta(carpeta_, nombre);
  if (archivo.empty()) return false;
  if (!ClienteDescargas || !ClienteDescargas->DescargarArchivo(UnirURL(datos.url, nombre), archivo)) {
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
  const std::wstring instalado = archivo.substr(0, archivo.size() - kLargoExtension);
  if (LCase(nombre).ends_with(L".exe.7z")) ProcesoCorriendo(nombre.substr(0, nombre.find(L".7z")), true);
  if (!Descomprimir(archivo, carpeta_)) return false;
  if (!Verificado(instalado, datos.sha256, datos.tambytes, L"sha256: ")) {
    motivo_ = L"el archivo desempacado no coincide con el manifiesto";
    return false;
  }
  if (BaseConfig) {
    BaseConfig->EjecutarInsercion(
        L"INSERT OR REPLACE INTO Apps (ID_App,Nombre, Version, Tam, Sha) VALUES (?, ?, ?, ?, ?);",
        Arreglo({Variant(ID), Variant(nombre.substr(0, nombre.size() - kLargoExtension)), Variant(datos.version),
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
