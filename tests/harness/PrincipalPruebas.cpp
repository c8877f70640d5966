// The main of every test program: GoogleTest's, plus a guard that fails a test at once when
// it meets a message box no script answers, instead of leaving it waiting for a click.
#include <gtest/gtest.h>

#include "MsgBox.h"
#include "Texto.h"

namespace {

// The answer that goes on least: the box's cancelling button.
long BotonQueCancela(long botones) {
  switch (botones & 0xF) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
      return vbCancel;
    case vbAbortRetryIgnore:
      return vbAbort;
    case vbYesNo:
      return vbNo;
    default:
      return vbOK;
  }
}

// Also a box held back because its window closed: the code asked for it all the same.
long MensajeInesperado(const MensajeMostrado& mensaje) {
  ADD_FAILURE() << "unexpected message box" << (mensaje.oculto ? " (held back: its window closed)" : "") << " \""
                << TextoAUtf8(mensaje.titulo) << "\": " << TextoAUtf8(mensaje.texto);
  return BotonQueCancela(mensaje.botones);
}

// A test's own script (GuionMensajes and the like) replaces this one while it lives.
class SinMensajesInesperados : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { EstablecerGuionMsgBox(MensajeInesperado); }
  void OnTestEnd(const testing::TestInfo&) override { EstablecerGuionMsgBox(nullptr); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // GoogleTest takes ownership of its listeners.
  testing::UnitTest::GetInstance()->listeners().Append(new SinMensajesInesperados);
  return RUN_ALL_TESTS();
}
