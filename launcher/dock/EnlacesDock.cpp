#include "EnlacesDock.h"

namespace EnlacesDock {

// A single shared link table, built on the first call and kept for the rest of the program's life.
Enlaces& Actuales() {
  static Enlaces enlaces;
  return enlaces;
}

}  // namespace EnlacesDock
