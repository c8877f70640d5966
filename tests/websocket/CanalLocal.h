#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The local cloud's notification channel (tests/cloud/nube/canal.py): its host, and the
// control endpoints that push messages to a client and read what the client sent. Each test
// names its connections with the header "X-Canal", so tests that run at the same time stay apart.
class cWebSocket;

namespace CanalLocal {

inline constexpr wchar_t kHost[] = L"canal.quenvaro.test";
inline constexpr wchar_t kRuta[] = L"/production";

// Points the channel's host setting (HostsNube::Canal) at kHost.
void ApuntarHost();

// The header line that names a client's connections Canal.
std::wstring Cabecera(const std::wstring& canal);

// Pushes to the newest open connection of Canal that a program of this test's run holds (a
// program that names no channel, such as the built Quenvaro.exe, is on Canal ""); Miembros: further JSON members of the order,
// for example L"\"tipo\":\"texto\",\"texto\":\"hola\"" (see canal.py). Returns once the
// frames are written; throws when the cloud refuses the order.
void Empujar(const std::wstring& canal, const std::wstring& miembros);

struct Registro {
  long conexiones = 0;                  // opened since the cloud started
  long abiertas = 0;                    // open now
  std::vector<std::wstring> recibidos;  // texts the client sent, in order
  std::vector<long> cierres;            // close codes of the connections that ended
};
Registro LeerRegistro(const std::wstring& canal);

// A message-only window that hands the channel's notices and timers to the client that actual
// gives at that moment, as the dock's window does (also after it replaced its client); none
// while actual gives nullptr.
class VentanaCanal {
 public:
  explicit VentanaCanal(std::function<cWebSocket*()> actual);
  ~VentanaCanal();
  VentanaCanal(const VentanaCanal&) = delete;
  VentanaCanal& operator=(const VentanaCanal&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Procedimiento(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  std::function<cWebSocket*()> actual_;
  HWND hwnd_ = nullptr;
};

// Pumps this thread's messages until Listo holds or Ms pass; gives Listo's last answer.
bool Esperar(const std::function<bool()>& listo, DWORD ms = 15000);

// Conectar on kRuta with the header that names Canal, then pumps until the window has
// handed the client the upgrade's outcome: true when the client raised Conectado, false when it
// raised Error or could not start.
bool Abrir(cWebSocket& cliente, const std::wstring& canal);

// The text that the order "grande" pushes: exactly Largo UTF-8 bytes.
std::wstring TextoGrande(long largo);

}  // namespace CanalLocal
