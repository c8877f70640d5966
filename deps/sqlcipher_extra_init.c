/* The programs call sqlcipher_extra_init before sqlite3_initialize; SQLCipher 4.5.5
   has no such entry and needs no extra set-up, so it only reports success. */
#include "sqlite3.h"

int sqlcipher_extra_init(const char *arg) {
  (void)arg;
  return SQLITE_OK;
}
