// What the 7z decoder's listing ("7zdec.dll l") says about an archive, read line by line: every
// line between its header and its summary is an entry, or the listing is not read at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Descomprimir.h"

namespace {

// The header is a blank line, the decoder line and another blank line. BareLineFeeds shows that a
// shorter decoder line and LF-only line ends still count.
constexpr wchar_t kCabecera[] = L"\r\n7z Decoder 26.02 : Igor Pavlov : Public domain : 2026-06-25\r\n\r\n";
// The summary follows a blank line. A listing that stops before it (CutShort), or that has an
// error in its place, is not read.
constexpr wchar_t kResumen[] = L"\r\nEverything is Ok\r\n";

// caso names the instance, leido says whether LeerListado must accept the text, and entradas lists
// the names it must yield.
struct Listado {
  const char* caso;
  std::wstring texto;
  bool leido;
  std::vector<std::wstring> entradas;
};

// Lets gtest print the case name instead of the struct's raw bytes.
void PrintTo(const Listado& l, std::ostream* os) { *os << l.caso; }

class LecturaDeListado : public testing::TestWithParam<Listado> {};

// The stale "anterior" entry shows that a failed read leaves the vector untouched, while a
// successful one replaces its contents rather than appending.
TEST_P(LecturaDeListado, ReadsEveryEntryOrNone) {
  std::vector<std::wstring> entradas{L"anterior"};
  EXPECT_EQ(LeerListado(GetParam().texto, entradas), GetParam().leido);
  EXPECT_EQ(entradas, GetParam().leido ? GetParam().entradas : std::vector<std::wstring>{L"anterior"});
}

// An entry line has date and time, five attribute characters, a right-aligned size, two blanks and
// the name.
const std::wstring kPrograma = L"2026-03-04 10:11:12 ....A     216880  Quenvaro.exe\r\n";

// The name is everything after the size column, inner blanks included, and a trailing '/' marks a
// folder. A blank date column is allowed. Any line between header and summary that is not an entry
// rejects the whole listing: an unknown attribute, a missing size or name, a wider date, or error
// text.
INSTANTIATE_TEST_SUITE_P(
    Casos, LecturaDeListado,
    testing::Values(
        Listado{"OneFile", kCabecera + kPrograma + kResumen, true, {L"Quenvaro.exe"}},
        Listado{"NoEntries", std::wstring(kCabecera) + kResumen, true, {}},
        Listado{"WithoutDate", kCabecera + std::wstring(19, L' ') + L" .R...          5  a.txt\r\n" + kResumen, true, {L"a.txt"}},
        Listado{"FolderAndFile",
                kCabecera + std::wstring(L"2026-03-04 10:11:12 D....          0  sub/\r\n") +
                    L"2026-03-04 10:11:12 ....A          5  sub/a.txt\r\n" + kResumen,
                true,
                {L"sub/", L"sub/a.txt"}},
        Listado{"BlanksInTheName", kCabecera + std::wstring(L"2026-03-04 10:11:12 ....A          5  a  b.txt\r\n") + kResumen, true,
                {L"a  b.txt"}},
        Listado{"BareLineFeeds", L"\n7z Decoder 26.02\n\n2026-03-04 10:11:12 ....A          5  a.txt\n\nEverything is Ok\n", true,
                {L"a.txt"}},
        // A date after 9999 widens its column: the line is no entry, so nothing is read.
        Listado{"DateAfterTheYear9999",
                kCabecera + kPrograma + L"12561-05-22 11:03:02 ....A          5  otro.txt\r\n" + kResumen, false, {}},
        Listado{"UnknownAttribute", kCabecera + std::wstring(L"2026-03-04 10:11:12 ....X          5  a.txt\r\n") + kResumen, false,
                {}},
        Listado{"NoSize", kCabecera + std::wstring(L"2026-03-04 10:11:12 ....A             a.txt\r\n") + kResumen, false, {}},
        Listado{"NoName", kCabecera + std::wstring(L"2026-03-04 10:11:12 ....A          5  \r\n") + kResumen, false, {}},
        Listado{"OtherLine", kCabecera + kPrograma + L"ERROR: something\r\n" + kResumen, false, {}},
        Listado{"CutShort", kCabecera + kPrograma, false, {}},
        Listado{"ErrorInsteadOfSummary", kCabecera + kPrograma + L"\r\nERROR: CRC error\r\n", false, {}},
        Listado{"NoHeader", kPrograma + kResumen, false, {}},
        Listado{"Empty", L"", false, {}}),
    [](const testing::TestParamInfo<Listado>& i) { return std::string(i.param.caso); });

}  // namespace
