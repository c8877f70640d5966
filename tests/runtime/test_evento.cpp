/*
 * Checks Evento and Conexion: handlers run in the order they connected, a connection ends when
 * either side is destroyed, and a handler may disconnect itself while it runs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Evento.h"

TEST(Evento, HandlersRunInOrderAndAnswerThroughReferences) {
  Evento<int&> e;
  Conexion a = e.Conectar([](int& n) { n = n * 10 + 1; });
  Conexion b = e.Conectar([](int& n) { n = n * 10 + 2; });
  int n = 0;
  e(n);
  // The first handler makes n 1 and the second 12, so any other order would give 21.
  EXPECT_EQ(n, 12);
}

TEST(Evento, ConnectionEndsWhenEitherSideGoes) {
  int llamadas = 0;
  auto e = std::make_unique<Evento<>>();
  {
    Conexion c = e->Conectar([&] { ++llamadas; });
    (*e)();
  }
  (*e)();
  EXPECT_EQ(llamadas, 1);
  EXPECT_FALSE(e->TieneManejadores());

  Conexion sobrevive = e->Conectar([&] { ++llamadas; });
  e.reset();
  sobrevive.Desconectar();  // the event is gone: nothing to do, no crash
}

TEST(Evento, HandlerMayDisconnectItselfWhileRunning) {
  Evento<> e;
  int llamadas = 0;
  Conexion c;
  c = e.Conectar([&] {
    ++llamadas;
    // The disconnect takes effect for the next raise, so the second call runs nothing.
    c.Desconectar();
  });
  e();
  e();
  EXPECT_EQ(llamadas, 1);
}
