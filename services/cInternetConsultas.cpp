// cInternet: the gateway's query protocol, JSON documents by GET, and the plain verbs.
#include "Err.h"
#include "JSONConverter.h"
#include "Texto.h"
#include "Traza.h"
#include "cInternet.h"

namespace {

const std::wstring kErrorBaseDatos = L"[ODBC Driver 17 for SQL Server][SQL Server]";
const std::wstring kMarca = L"<|>";

std::vector<std::wstring> Partes(const std::wstring& texto, const std::wstring& separador) {
  return texto.empty() ? std::vector<std::wstring>() : Split(texto, separador);
}

// One reply row as a Collection keyed by column name. A row with fewer fields than columns
// gets empty texts for the missing ones; a column whose name repeats another one (letter case
// ignored) keeps its place in the row without a key, so the first such column answers by name.
std::shared_ptr<Collection> Fila(const std::wstring& texto, const std::vector<std::wstring>& columnas) {
  auto fila = std::make_shared<Collection>();
  if (columnas.empty()) {
    fila->Add(texto);
    return fila;
  }
  const std::vector<std::wstring> campos = Partes(texto, L"~");
  for (size_t j = 0; j < columnas.size(); ++j) {
    std::wstring campo = j < campos.size() ? campos[j] : std::wstring();
    if (columnas[j].empty() || fila->ContieneClave(columnas[j])) {
      fila->Add(std::move(campo));
    } else {
      fila->Add(std::move(campo), columnas[j]);
    }
  }
  return fila;
}

// A value of the hand-written body. Texts go through the JSON writer, so a quote inside
// one cannot change the request's structure.
std::wstring ValorEscrito(const Variant& v) {
  switch (VarType(v)) {
    case vbEmpty:
    case vbNull: return L"";
    case vbByte:
    case vbInteger:
    case vbLong:
    case vbSingle:
    case vbDouble:
    case vbCurrency: return CStr(v);
    case vbString: return JSONConverter::EscribirJson(v);
    default: return L"\"" + CStr(v) + L"\"";
  }
}

}  // namespace

std::shared_ptr<Dictionary> cInternet::ObtenerJson(const std::wstring& ruta, long& estado,
                                                   const std::wstring& cabeceras) {
  const std::wstring texto = EnviarSolicitud(L"GET", ruta, L"", cabeceras, estado);
  if (EsJsonValido(texto)) {
    // A JSON array is not a document of ours: it reads as an empty one.
    if (auto documento = std::dynamic_pointer_cast<Dictionary>(JSONConverter::LeerJson(texto))) return documento;
  }
  return std::make_shared<Dictionary>();
}

bool cInternet::Consultar(const std::wstring& q, std::shared_ptr<Collection>& filas,
                          const std::vector<Variant>& parametros) {
  Dictionary pedido;
  pedido.Item(L"q", q);
  pedido.Item(L"p", Arreglo(parametros));
  long estado = 0;
  const std::wstring respuesta =
      EnviarSolicitud(L"POST", ruta_, JSONConverter::EscribirJson(std::make_shared<Dictionary>(pedido)), L"", estado);
  if (estado != 200) return false;

  if (long p = InStr(respuesta, kErrorBaseDatos); p > 0) {
    GanchosInternet::MostrarErrorBaseDatos(Mid(respuesta, p + static_cast<long>(kErrorBaseDatos.size())));
    return false;
  }
  // A table is: one opening character, the header, the marker, the rows, one closing character.
  const long p = InStr(respuesta, kMarca);
  const long inicioDatos = p + static_cast<long>(kMarca.size());
  if (p <= 1 || inicioDatos > Len(respuesta)) return false;
  // Without its closing quote the table did not come whole: fewer rows, or a last row cut short.
  // Looked for in the body as it came: a body cut right after an escaped quote ends in a quote
  // once unescaped.
  if (!cierreCrudo_) {
    Traza({L"cInternet", L"Tabla sin su cierre: " + std::to_wstring(respuesta.size()) + L" caracteres", Direccion(ruta_), q});
    return false;
  }

  const std::vector<std::wstring> columnas = Partes(Mid(respuesta, 2, p - 2), L"~");
  const std::wstring datos = Mid(respuesta, inicioDatos, Len(respuesta) - inicioDatos);
  filas = std::make_shared<Collection>();
  for (const std::wstring& fila : Partes(datos, L"|*")) filas->Add(Fila(fila, columnas));
  return true;
}

bool cInternet::ConsultarTexto(const std::wstring& q, std::wstring& texto, const std::vector<Variant>& parametros) {
  std::wstring cuerpo = L"{\"q\":" + JSONConverter::EscribirJson(q) + L",\"p\":[";
  for (size_t i = 0; i < parametros.size(); ++i) {
    if (i > 0) cuerpo += L",";
    cuerpo += ValorEscrito(parametros[i]);
  }
  cuerpo += L"]}";
  long estado = 0;
  texto = EnviarSolicitud(L"POST", ruta_, cuerpo, L"", estado);
  return estado == 200;
}

bool cInternet::EsJsonValido(const std::wstring& texto) {
  try {
    Objeto objeto = JSONConverter::LeerJson(texto);
    return std::dynamic_pointer_cast<Dictionary>(objeto) || std::dynamic_pointer_cast<Collection>(objeto);
  } catch (const ErrorVB&) {
    return false;
  }
}
