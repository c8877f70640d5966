#pragma once

#include <functional>
#include <string>

// The class library's message box: every message box of both programs goes through MsgBox.
enum : long {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton1 = 0,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
  vbSystemModal = 4096,
  vbMsgBoxSetForeground = 0x10000,
};

enum : long { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Shows a message box owned by the active window and returns the button pressed.
long MsgBox(const std::wstring& texto, long botones = vbOKOnly, const std::wstring& titulo = L"");
// The same, shown whatever the permission below says: the unhandled-error report.
long MsgBoxSiempre(const std::wstring& texto, long botones, const std::wstring& titulo);

// Tests answer message boxes by script: while a guion is set, no box is shown and the
// guion's answer is returned as the pressed button. Setting one returns the one it replaces,
// so that a scope can put that back. A box the permission below holds back reaches the guion
// too, marked Oculto (its answer is not used): a test sees every box its code asked for.
struct MensajeMostrado {
  std::wstring texto;
  long botones;
  std::wstring titulo;
  bool oculto = false;
};
using GuionMsgBox = std::function<long(const MensajeMostrado&)>;
GuionMsgBox EstablecerGuionMsgBox(GuionMsgBox guion);

// Whether a box may show now: the forms layer says no to the handler of a window that closed
// while it waited. A box not shown is traced and answered as its cancel button (or its only
// one) would be.
void EstablecerPermisoMsgBox(std::function<bool()> permitido);
