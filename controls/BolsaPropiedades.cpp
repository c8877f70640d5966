/*
 * Converts a PropertyBag to a flat byte image and back, storing values in the machine's byte
 * order. Escribir writes a 12-byte header (magic, version and a total length filled in last), then
 * one entry per property through EscribirEntrada. Each entry is padded to four bytes, and its link
 * field is filled in afterwards with the entry's length. The last entry's link is then replaced by
 * minus its distance from the first entry. Leer walks the same layout with a fresh Lector per
 * entry, checking every length, hash and link, and returns nothing at the first mismatch. Escritor
 * appends to one growing vector; Lector reads a bounded slice of a vector the caller owns and must
 * not outlive it.
 */
#include "BolsaPropiedades.h"

#include <windows.h>

#include <cstring>

#include "Picture.h"

namespace {

constexpr uint32_t kMagia = 0xEAEAEAEA;
constexpr uint32_t kVersion = 0x0000B293;
constexpr uint32_t kMarcaImagen = 0x0000746C;
constexpr uint16_t kEntero = 3, kDecimal = 4, kTexto = 8, kObjeto = 9, kBooleano = 11;
constexpr size_t kCabecera = 12;
// CLSID_StdPicture {0BE35204-8F91-11CE-9DE3-00AA004BB851}
constexpr unsigned char kClsidImagen[16] = {0x04, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                                            0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};

// Lower-cases the copy in place with the system's Unicode rules; the empty check keeps a
// zero-length call away from CharLowerBuffW.
std::wstring Minusculas(std::wstring s) {
  if (!s.empty()) CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

class Escritor {
 public:
  void U16(uint16_t v) { Bytes(&v, 2); }
  void U32(uint32_t v) { Bytes(&v, 4); }
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    datos.insert(datos.end(), b, b + n);
  }
  void Alinear() {
    while (datos.size() % 4) datos.push_back(0);
  }
  // Overwrites four bytes that were already written, so pos + 4 must not pass the end; this holds
  // for the link at entry + 8 and for the total at offset 8.
  void Poner32(size_t pos, uint32_t v) { std::memcpy(datos.data() + pos, &v, 4); }
  std::vector<unsigned char> datos;
};

class Lector {
 public:
  // Reads only from [inicio, fin). Every check compares against fin_ - pos_, so pos_ never passes
  // fin_ and no addition can wrap.
  Lector(const std::vector<unsigned char>& b, size_t inicio, size_t fin) : b_(b), pos_(inicio), fin_(fin) {}
  template <class T>
  bool Leer(T& v) {
    if (fin_ - pos_ < sizeof(T)) return false;
    std::memcpy(&v, b_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool Texto(size_t unidades, std::wstring& s) {
    // Comparing against half the remaining bytes avoids computing unidades * 2, which could wrap
    // for a huge count read from a damaged image.
    if (unidades > (fin_ - pos_) / 2) return false;
    s.resize(unidades);
    if (unidades) std::memcpy(s.data(), b_.data() + pos_, unidades * 2);
    pos_ += unidades * 2;
    return true;
  }
  bool Bloque(size_t n, std::vector<unsigned char>& v) {
    if (n > fin_ - pos_) return false;
    v.assign(b_.begin() + pos_, b_.begin() + pos_ + n);
    pos_ += n;
    return true;
  }
  size_t Pos() const { return pos_; }

 private:
  const std::vector<unsigned char>& b_;
  size_t pos_;
  size_t fin_;
};

uint16_t TipoDe(const ValorPropiedad& v) {
  if (std::holds_alternative<bool>(v)) return kBooleano;
  if (std::holds_alternative<long>(v)) return kEntero;
  if (std::holds_alternative<float>(v)) return kDecimal;
  if (std::holds_alternative<std::wstring>(v)) return kTexto;
  // A null picture, or one with no bytes, gets type 0 and, like any other unsupported value, is
  // not written.
  if (auto p = std::get_if<std::shared_ptr<Picture>>(&v); p && *p && !(*p)->Bytes().empty()) return kObjeto;
  return 0;
}

void EscribirEntrada(Escritor& e, const std::wstring& nombreOriginal, const ValorPropiedad& v, size_t& ultima) {
  const uint16_t tipo = TipoDe(v);
  if (!tipo) return;
  const std::wstring nombre = Minusculas(nombreOriginal);
  // ultima marks the start of the last entry written. An entry skipped above leaves it pointing at
  // the previous one, which is the entry Escribir later rewrites.
  ultima = e.datos.size();
  e.U16(tipo);
  e.U16(static_cast<uint16_t>(nombre.size()));
  e.U32(BolsaPropiedades::Hash(nombre));
  e.U32(0);  // link, set once the entry's length is known
  e.Bytes(nombre.data(), nombre.size() * 2);
  switch (tipo) {
    case kBooleano:
      e.U16(std::get<bool>(v) ? 0xFFFF : 0);
      break;
    case kEntero:
      e.U32(static_cast<uint32_t>(std::get<long>(v)));
      break;
    case kDecimal: {
      const float f = std::get<float>(v);
      e.Bytes(&f, 4);
      break;
    }
    case kTexto: {
      const auto& s = std::get<std::wstring>(v);
      e.U32(static_cast<uint32_t>(s.size()));
      e.Bytes(s.data(), s.size() * 2);
      break;
    }
    case kObjeto: {
      const auto& bytes = std::get<std::shared_ptr<Picture>>(v)->Bytes();
      e.Bytes(kClsidImagen, 16);
      e.U32(kMarcaImagen);
      e.U32(static_cast<uint32_t>(bytes.size()));
      e.Bytes(bytes.data(), bytes.size());
      break;
    }
  }
  // Example: bool "Enabled" takes 12 bytes of fields, 14 of name and 2 of value, 28 in all and
  // already aligned, so its link becomes 28.
  e.Alinear();
  e.Poner32(ultima + 8, static_cast<uint32_t>(e.datos.size() - ultima));
}

bool LeerValor(Lector& l, uint16_t tipo, ValorPropiedad& v) {
  switch (tipo) {
    case kBooleano: {
      int16_t b;
      if (!l.Leer(b)) return false;
      // Any nonzero value reads as true, though the writer only ever stores 0xFFFF.
      v = b != 0;
      return true;
    }
    case kEntero: {
      int32_t n;
      if (!l.Leer(n)) return false;
      v = static_cast<long>(n);
      return true;
    }
    case kDecimal: {
      float f;
      if (!l.Leer(f)) return false;
      v = f;
      return true;
    }
    case kTexto: {
      uint32_t n;
      std::wstring s;
      if (!l.Leer(n) || !l.Texto(n, s)) return false;
      v = std::move(s);
      return true;
    }
    case kObjeto: {
      std::vector<unsigned char> clsid, bytes;
      uint32_t marca, n;
      if (!l.Bloque(16, clsid) || !l.Leer(marca) || !l.Leer(n) || !l.Bloque(n, bytes)) return false;
      // A wrong class id or marker fails the whole read. Only bytes that Picture::DesdeBytes
      // rejects leave valor as constructed while keeping the entry.
      if (std::memcmp(clsid.data(), kClsidImagen, 16) != 0 || marca != kMarcaImagen) return false;
      // An object that is not a picture is read and dropped.
      if (auto p = Picture::DesdeBytes(bytes)) v = p;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace BolsaPropiedades {

// Hashes each UTF-16 unit of the lower-cased name as two bytes, low then high, each by an xor
// followed by a multiply. Leer recomputes the hash from the stored name, so a mismatch rejects the
// entry.
uint32_t Hash(const std::wstring& nombre) {
  uint32_t h = 2166136261u;
  for (wchar_t c : Minusculas(nombre)) {
    h = (h ^ (c & 0xFF)) * 16777619u;
    h = (h ^ (c >> 8)) * 16777619u;
  }
  return h;
}

std::vector<unsigned char> Escribir(const PropertyBag& bolsa) {
  Escritor e;
  e.U32(kMagia);
  e.U32(kVersion);
  e.U32(0);
  size_t ultima = 0;
  for (const auto& p : bolsa.Propiedades()) EscribirEntrada(e, p.nombre, p.valor, ultima);
  // With entry A at 12 (28 bytes) and entry B at 40, B's link becomes -28, the distance back to A;
  // a single entry gets 0. The step is skipped when no entry was written.
  if (e.datos.size() > kCabecera) e.Poner32(ultima + 8, static_cast<uint32_t>(-static_cast<int32_t>(ultima - kCabecera)));
  // The stored total leaves out the first four bytes: a 68-byte image stores 64.
  e.Poner32(8, static_cast<uint32_t>(e.datos.size() - 4));
  return e.datos;
}

std::optional<PropertyBag> Leer(const std::vector<unsigned char>& imagen) {
  Lector cabecera(imagen, 0, imagen.size());
  uint32_t magia, version, total;
  if (!cabecera.Leer(magia) || !cabecera.Leer(version) || !cabecera.Leer(total)) return std::nullopt;
  if (magia != kMagia || version != kVersion || total != imagen.size() - 4) return std::nullopt;
  std::vector<Propiedad> propiedades;
  size_t pos = kCabecera;
  for (;;) {
    Lector l(imagen, pos, imagen.size());
    uint16_t tipo, largoNombre;
    uint32_t hash;
    int32_t enlace;
    std::wstring nombre;
    ValorPropiedad valor;
    if (!l.Leer(tipo) || !l.Leer(largoNombre) || !l.Leer(hash) || !l.Leer(enlace)) return std::nullopt;
    if (!l.Texto(largoNombre, nombre) || hash != Hash(nombre)) return std::nullopt;
    if (!LeerValor(l, tipo, valor)) return std::nullopt;
    // largo is the number of bytes consumed, rounded up to four to match Alinear: 26 consumed
    // gives 28.
    const size_t largo = (l.Pos() - pos + 3) / 4 * 4;
    // The padding must also lie inside the image, so pos + largo never passes its end.
    if (largo > imagen.size() - pos) return std::nullopt;
    propiedades.push_back(Propiedad{nombre, std::move(valor)});
    if (enlace <= 0) {
      // The last entry links back to the first and ends the image.
      if (static_cast<size_t>(-static_cast<int64_t>(enlace)) != pos - kCabecera) return std::nullopt;
      if (pos + largo != imagen.size()) return std::nullopt;
      return PropertyBag(std::move(propiedades));
    }
    // A forward link must equal this entry's padded length, so each entry starts right after the
    // previous one.
    if (static_cast<size_t>(enlace) != largo) return std::nullopt;
    pos += largo;
  }
}

}  // namespace BolsaPropiedades
