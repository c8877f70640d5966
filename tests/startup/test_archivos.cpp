// Unpacking with the real 7z decoder, deleting held files and folders, joining paths.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Apoyo.h"
#include "App.h"
#include "CarpetaTemporal.h"
#include "Descomprimir.h"
#include "Err.h"
#include "Manija.h"
#include "Preparacion.h"
#include "modApps.h"

namespace {

// Test data beside the program: the archives, and under "orig" the files they should unpack to.
std::wstring Archivos() { return App::Path() + L"\\testdata\\modapps"; }

// The decoder beside the program, as the launcher runs it.
Decodificador DelPrograma() { return Decodificador(App::Path() + L"\\7zdec.dll"); }

// Descomprimir deletes the archive it unpacked, so each case works on a copy.
std::wstring CopiarArchivo(const std::wstring& nombre, const CarpetaTemporal& carpeta) {
  const std::wstring copia = carpeta / nombre;
  // The copy overwrites an existing one; EXPECT lets the case go on, so a failed copy shows up
  // again in the later checks.
  EXPECT_TRUE(CopyFileW((Archivos() + L"\\" + nombre).c_str(), copia.c_str(), FALSE)) << Estrecho(nombre);
  return copia;
}

struct CasoDescomprimir {
  const char* nombre;
  std::wstring archivo;  // "<file>.7z"
  bool previo;           // an older unpacked file lies in the folder
  bool resultado;
  std::wstring traza;    // the start of a line of the "Descomprimir" trace
};

// Lets gtest print a failing case by its name instead of the struct's bytes.
void PrintTo(const CasoDescomprimir& caso, std::ostream* os) { *os << caso.nombre; }

class Descompresion : public testing::TestWithParam<CasoDescomprimir> {};

TEST_P(Descompresion, UnpacksWithTheDecoderAndChecksTheResult) {
  const CasoDescomprimir& caso = GetParam();
  CarpetaTemporal carpeta;
  const std::wstring archivo = CopiarArchivo(caso.archivo, carpeta);
  // Strips ".7z" to get the unpacked file's path: "Modulo.exe.7z" gives "Modulo.exe".
  const std::wstring destino = archivo.substr(0, archivo.size() - 3);
  // An older file at the destination makes the case check that unpacking replaces it.
  if (caso.previo) EscribirArchivo(destino, "versión anterior");

  TrazaCapturada traza;
  EXPECT_EQ(Descomprimir(archivo, carpeta.Ruta(), DelPrograma()), caso.resultado);
  EXPECT_TRUE(traza.Incluye(L"Descomprimir \u2014 " + caso.traza)) << Estrecho(traza.Texto());
  // The archive must be gone after a success and still present after any failure.
  EXPECT_EQ(ExisteRuta(archivo), !caso.resultado) << "the archive goes only after a good unpacking";
  if (caso.resultado) {
    const std::wstring nombre = caso.archivo.substr(0, caso.archivo.size() - 3);
    EXPECT_EQ(LeerArchivo(destino), LeerArchivo(Archivos() + L"\\orig\\" + nombre));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Descompresion,
    testing::Values(
        CasoDescomprimir{"Program", L"Modulo.exe.7z", false, true, L"Completado OK"},
        CasoDescomprimir{"ReplacesOlderFile", L"datos.txt.7z", true, true, L"Tamaño: 108894 bytes"},
        // The decoder prints names in the OEM code page and takes its archive's name in the ANSI
        // one: a Spanish name with a letter outside either still unpacks, under its whole name.
        CasoDescomprimir{"NameOutsideTheOemCodePage", L"Facturaci\u00f3n_\u20ac.exe.7z", false, true, L"Completado OK"},
        CasoDescomprimir{"NameOutsideTheAnsiCodePage", L"Facturaci\u00f3n_\u00f1\u20ac\u0151.exe.7z", false, true,
                         L"Completado OK"},
        CasoDescomprimir{"EmptyFile", L"vacio.txt.7z", false, false, L"Archivo vacío"},
        // It lists another name than the one it promises: the decoder does not unpack it.
        CasoDescomprimir{"OtherName", L"ajeno.txt.7z", false, false, L"El archivo no contiene solo ajeno.txt"},
        CasoDescomprimir{"Damaged", L"danado.txt.7z", false, false, L"7zdec falló"}),
    [](const testing::TestParamInfo<CasoDescomprimir>& info) { return std::string(info.param.nombre); });

TEST(Descompresion, HeldOlderFileFailsWithoutRunningTheDecoder) {
  CarpetaTemporal carpeta;
  const std::wstring archivo = CopiarArchivo(L"datos.txt.7z", carpeta);
  CopiaDePrueba programa(carpeta.Ruta(), NombreUnico());
  // A helper copy of the program holds the destination open, and EsperarRetenido waits until it
  // does, so Descomprimir meets a file it cannot delete.
  programa.Iniciar(L"retener \"" + carpeta / L"datos.txt" + L"\"");
  ASSERT_TRUE(EsperarRetenido(carpeta / L"datos.txt"));

  TrazaCapturada traza;
  EXPECT_FALSE(Descomprimir(archivo, carpeta.Ruta(), DelPrograma()));
  EXPECT_TRUE(traza.Contiene(L"Descomprimir \u2014 No se pudo eliminar \u2014 " + carpeta / L"datos.txt"));
  // No "Ejecutando 7zdec" line shows that the failure came before the decoder was run.
  EXPECT_EQ(traza.Texto().find(L"Ejecutando 7zdec"), std::wstring::npos);
  EXPECT_TRUE(ExisteRuta(archivo));
}

// A file held as an antivirus scanning it holds it: read, but not deleted or renamed.
Manija Retener(const std::wstring& ruta) {
  // Only FILE_SHARE_READ is granted, so other opens for writing, deleting or renaming fail while
  // the handle lives.
  return Manija(CreateFileW(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

// The archive stays when it cannot be deleted after the unpacking; that is no second file of the
// archive's, and the file is ready.
TEST(Preparacion, AnArchiveStillHeldAfterUnpackingIsNoSecondFile) {
  CarpetaTemporal carpeta;
  const Preparacion preparacion(carpeta.Ruta(), L"prueba", L"datos.txt");
  ASSERT_TRUE(preparacion.Lista());
  // The archive is put where Preparacion expects its packed file, and held there before unpacking.
  ASSERT_TRUE(CopyFileW((Archivos() + L"\\datos.txt.7z").c_str(), preparacion.Empacado().c_str(), FALSE));
  const Manija retenido = Retener(preparacion.Empacado());
  ASSERT_TRUE(retenido);

  // An empty text from Desempacar is the success this case expects, even though the archive cannot
  // go.
  EXPECT_EQ(Estrecho(preparacion.Desempacar(DelPrograma())), "");
  EXPECT_EQ(LeerArchivo(preparacion.Nuevo()), LeerArchivo(Archivos() + L"\\orig\\datos.txt"));
  EXPECT_TRUE(ExisteRuta(preparacion.Empacado())) << "the held archive could not be deleted";
}

// A leftover of an earlier run that cannot be removed would be taken for what this run unpacks:
// the folder is not ready until it goes.
TEST(Preparacion, ALeftoverThatCannotBeRemovedLeavesTheFolderNotReady) {
  CarpetaTemporal carpeta;
  // The leftover lies in the folder a Preparacion named "prueba" cleans, as the final check of its
  // emptiness shows.
  const std::wstring resto = carpeta / L".preparacion_prueba";
  ASSERT_TRUE(CreateDirectoryW(resto.c_str(), nullptr));
  EscribirArchivo(resto + L"\\datos.txt", "de otra vez");
  {
    const Manija retenido = Retener(resto + L"\\datos.txt");
    ASSERT_TRUE(retenido);
    const Preparacion preparacion(carpeta.Ruta(), L"prueba", L"datos.txt");
    EXPECT_FALSE(preparacion.Lista());
  }
  const Preparacion preparacion(carpeta.Ruta(), L"prueba", L"datos.txt");
  EXPECT_TRUE(preparacion.Lista());
  // Only the folder's contents are checked; the folder itself may remain.
  EXPECT_TRUE(ContenidoDeCarpeta(resto).empty()) << "the leftover went";
}

struct CasoBorrar {
  const char* nombre;
  bool existe;
  bool retenido;
  bool programaEnCarpeta;  // the holder lies in the program folder
  bool darPrograma;        // BorrarArchivo is told the holder's name
  bool resultado;
};

void PrintTo(const CasoBorrar& caso, std::ostream* os) { *os << caso.nombre; }

class BorradoDeArchivo : public testing::TestWithParam<CasoBorrar> {};

TEST_P(BorradoDeArchivo, DeletesEndingTheHolderOnlyWhenItIsOurs) {
  const CasoBorrar& caso = GetParam();
  CarpetaTemporal carpeta;
  const std::wstring ruta = carpeta / L"modulo.dat";
  if (caso.existe) EscribirArchivo(ruta, "datos");
  const std::wstring nombre = NombreUnico();
  // programaEnCarpeta puts the holder in the program's own folder or in the temporary one.
  CopiaDePrueba programa(caso.programaEnCarpeta ? App::Path() : carpeta.Ruta(), nombre);
  size_t proceso = 0;
  if (caso.retenido) {
    proceso = programa.Iniciar(L"retener \"" + ruta + L"\"");
    ASSERT_TRUE(EsperarRetenido(ruta));
  }

  // darPrograma passes the holder's unique name, or an empty name that identifies no holder.
  EXPECT_EQ(BorrarArchivo(ruta, caso.darPrograma ? nombre : L""), caso.resultado);
  EXPECT_EQ(ExisteRuta(ruta), !caso.resultado);
  if (caso.retenido) {
    // The holder is ended exactly when the file could be deleted, and left running otherwise.
    EXPECT_EQ(programa.Vive(proceso), !caso.resultado);
  }
}

// A missing file counts as deleted; a held file goes only when the named holder lies in the
// program folder: the holder elsewhere, or no name given, leaves both file and holder.
INSTANTIATE_TEST_SUITE_P(
    Casos, BorradoDeArchivo,
    testing::Values(CasoBorrar{"FreeFile", true, false, true, true, true},
                    CasoBorrar{"MissingFile", false, false, true, true, true},
                    CasoBorrar{"HeldByOurProgram", true, true, true, true, true},
                    CasoBorrar{"HeldNoProgramGiven", true, true, true, false, false},
                    CasoBorrar{"HeldByProgramElsewhere", true, true, false, true, false}),
    [](const testing::TestParamInfo<CasoBorrar>& info) { return std::string(info.param.nombre); });

TEST(EsperarArchivo, WaitsForAFileThatIsBeingWritten) {
  CarpetaTemporal carpeta;
  const std::wstring ruta = carpeta / L"descarga.bin";
  CopiaDePrueba programa(carpeta.Ruta(), NombreUnico());
  // With the extra argument the holder lets the file go later, within the ten allowed to
  // EsperarArchivo.
  programa.Iniciar(L"retener \"" + ruta + L"\" 1500");
  ASSERT_TRUE(EsperarRetenido(ruta));
  EXPECT_TRUE(EsperarArchivo(ruta, 10, true));

  TrazaCapturada traza;
  programa.Iniciar(L"retener \"" + ruta + L"\"");
  ASSERT_TRUE(EsperarRetenido(ruta));
  // Without it the file stays held, so a wait of 1 runs out and the trace reports "Timeout 1s"
  // with the path.
  EXPECT_FALSE(EsperarArchivo(ruta, 1, false));
  EXPECT_TRUE(traza.Contiene(L"EsperarArchivo \u2014 Timeout 1s \u2014 " + ruta));
}

TEST(EsperarCarpetaLibre, WritesAndRemovesATestFile) {
  CarpetaTemporal carpeta;
  TrazaCapturada traza;
  // A fresh folder is writable at once, so the trace records success on the first try.
  EXPECT_TRUE(EsperarCarpetaLibre(carpeta.Ruta(), 3));
  EXPECT_TRUE(traza.Contiene(L"EsperarCarpetaLibre \u2014 Libre en intento 1"));
  WIN32_FIND_DATAW datos;
  // The wildcard finds any probe file left behind; none must remain.
  HANDLE busqueda = FindFirstFileW((carpeta / L".lock_test_*").c_str(), &datos);
  EXPECT_EQ(busqueda, INVALID_HANDLE_VALUE) << "the test file stayed";
  if (busqueda != INVALID_HANDLE_VALUE) FindClose(busqueda);
}

TEST(EsperarCarpetaLibre, GivesUpOnAFolderThatCannotBeWritten) {
  CarpetaTemporal carpeta;
  const std::wstring falta = carpeta / L"no_existe";
  TrazaCapturada traza;
  // A folder that does not exist cannot take the probe file; with 2 the trace shows both "intento
  // 2/2" and "Timeout 2s".
  EXPECT_FALSE(EsperarCarpetaLibre(falta, 2));
  EXPECT_TRUE(traza.Contiene(L"EsperarCarpetaLibre \u2014 Bloqueada intento 2/2"));
  EXPECT_TRUE(traza.Contiene(L"EsperarCarpetaLibre \u2014 Timeout 2s \u2014 " + falta));
}

// A nested tree with a non-ASCII name and a 100000-byte file, so deletion has to descend into
// subfolders.
void CrearArbol(const std::wstring& raiz) {
  CreateDirectoryW(raiz.c_str(), nullptr);
  CreateDirectoryW((raiz + L"\\perfil").c_str(), nullptr);
  CreateDirectoryW((raiz + L"\\perfil\\Cache Data").c_str(), nullptr);
  EscribirArchivo(raiz + L"\\índice.dat", "x");
  EscribirArchivo(raiz + L"\\perfil\\Cache Data\\f_000001", std::string(100000, 'c'));
}

TEST(BorrarCarpetaConReintentos, DeletesAWholeTree) {
  CarpetaTemporal carpeta;
  const std::wstring raiz = carpeta / L"cache";
  CrearArbol(raiz);
  TrazaCapturada traza;
  // Nothing holds the tree, so the first try succeeds.
  EXPECT_TRUE(BorrarCarpetaConReintentos(raiz, 10, 1000));
  EXPECT_FALSE(ExisteRuta(raiz));
  EXPECT_TRUE(traza.Contiene(L"BorrarCarpeta \u2014 OK en intento 1 \u2014 " + raiz));
}

TEST(BorrarCarpetaConReintentos, RetriesWhileAFileIsHeld) {
  CarpetaTemporal carpeta;
  const std::wstring raiz = carpeta / L"cache";
  CrearArbol(raiz);
  CopiaDePrueba programa(carpeta.Ruta(), NombreUnico());
  // The holder lets go after a while; the deletion keeps retrying until then, so only the first
  // retry and an eventual success are checked, not their number.
  programa.Iniciar(L"retener \"" + raiz + L"\\perfil\\Cache Data\\f_000001\" 2500");
  ASSERT_TRUE(EsperarRetenido(raiz + L"\\perfil\\Cache Data\\f_000001"));

  TrazaCapturada traza;
  EXPECT_TRUE(BorrarCarpetaConReintentos(raiz, 10, 500));
  EXPECT_FALSE(ExisteRuta(raiz));
  EXPECT_TRUE(traza.Contiene(L"BorrarCarpeta \u2014 Reintentando 1 \u2014 " + raiz)) << Estrecho(traza.Texto());
  EXPECT_NE(traza.Texto().find(L"BorrarCarpeta \u2014 OK en intento "), std::wstring::npos);
}

TEST(BorrarCarpetaConReintentos, FailsWhileTheFileStaysHeld) {
  CarpetaTemporal carpeta;
  const std::wstring raiz = carpeta / L"cache";
  CrearArbol(raiz);
  CopiaDePrueba programa(carpeta.Ruta(), NombreUnico());
  programa.Iniciar(L"retener \"" + raiz + L"\\índice.dat\"");
  ASSERT_TRUE(EsperarRetenido(raiz + L"\\índice.dat"));

  // The messages run between tries keep a request to quit for the program's own loop.
  PostQuitMessage(7);
  // Both tries meet the held file, so the call fails and the file stays.
  EXPECT_FALSE(BorrarCarpetaConReintentos(raiz, 2, 100));
  EXPECT_TRUE(ExisteRuta(raiz + L"\\índice.dat"));
  MSG mensaje{};
  ASSERT_TRUE(PeekMessageW(&mensaje, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT was swallowed";
  EXPECT_EQ(mensaje.wParam, 7u);
}

TEST(BorrarCarpetaConReintentos, EmptyPathClearsTheCacheFolder) {
  const std::wstring cache = App::Path() + L"\\cache";
  CrearArbol(cache);
  // An empty path stands for the cache folder beside the program.
  EXPECT_TRUE(BorrarCarpetaConReintentos(L"", 10, 1000));
  EXPECT_FALSE(ExisteRuta(cache));
  // With that folder already gone, deleting it again still succeeds.
  EXPECT_TRUE(BorrarCarpeta(L"")) << "no cache folder is nothing to delete";
}

TEST(UnirRuta, JoinsWithOneBackslashAndMakesTheFolder) {
  CarpetaTemporal carpeta;
  struct Caso {
    std::wstring carpeta;
    std::wstring nombre;
    std::wstring resultado;
  } casos[] = {
      {carpeta / L"A\\", L"b", carpeta / L"A\\b"},
      {carpeta / L"A", L"b", carpeta / L"A\\b"},
      {carpeta / L"B", L"", carpeta / L"B\\"},
      {carpeta.Ruta(), L"7zdec.dll", carpeta / L"7zdec.dll"},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(UnirRuta(caso.carpeta, caso.nombre), caso.resultado) << Estrecho(caso.carpeta);
    // Each case also checks that UnirRuta made the folder.
    const DWORD atributos = GetFileAttributesW(caso.carpeta.c_str());
    EXPECT_NE(atributos, INVALID_FILE_ATTRIBUTES) << "the folder was made: " << Estrecho(caso.carpeta);
    EXPECT_TRUE(atributos & FILE_ATTRIBUTE_DIRECTORY) << Estrecho(caso.carpeta);
  }
}

TEST(UnirRuta, RaisesWhenTheFolderCannotBeMade) {
  CarpetaTemporal carpeta;
  EscribirArchivo(carpeta / L"archivo", "x");
  struct Caso {
    std::wstring carpeta;
    long error;
  } casos[] = {
      {carpeta / L"falta\\A", 76},  // one level only: the parent is missing
      {carpeta / L"archivo", 75},   // a file of that name
  };
  for (const Caso& caso : casos) {
    try {
      UnirRuta(caso.carpeta, L"b");
      // Reached only when UnirRuta returned instead of throwing.
      ADD_FAILURE() << "no error for " << Estrecho(caso.carpeta);
    } catch (const ErrorVB& error) {
      // Each case must raise an ErrorVB with its own number.
      EXPECT_EQ(error.Number(), caso.error) << Estrecho(caso.carpeta);
    }
  }
}

}  // namespace
