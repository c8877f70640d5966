/* The programs call sqlcipher_extra_init before sqlite3_initialize; SQLCipher 4.5.5
   has no such entry and needs no extra set-up, so it only reports success. */
#include "sqlite3.h"

#ifdef SQLCIPHER_CRYPTO_OPENSSL
#include <windows.h>
#include <openssl/crypto.h>

/* libcrypto linked statically has no DLL entry of its own, so base.dll frees its state: a
   thread's (its random generators among it) when the thread ends, and all of it when the DLL
   is unloaded. libcrypto is built without its exit handler, which would stay registered in
   the process's C run-time after an unload and be called there at exit. At process exit
   nothing is freed: the system takes it all back. */
BOOL WINAPI DllMain(HINSTANCE instancia, DWORD motivo, LPVOID reservado) {
  (void)instancia;
  if (motivo == DLL_THREAD_DETACH) OPENSSL_thread_stop();
  if (motivo == DLL_PROCESS_DETACH && reservado == NULL) OPENSSL_cleanup();
  return TRUE;
}
#endif

int sqlcipher_extra_init(const char *arg) {
  (void)arg;
  return SQLITE_OK;
}
