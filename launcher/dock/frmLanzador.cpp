#include "frmLanzador.h"

frmLanzador::frmLanzador() : Form(DisenoForm{L"frmLanzador", L"Quenvaro", 48, 600}) {}

int frmLanzador::AnchoDock() const {
  return Loaded() ? Width() : 0;
}

void frmLanzador::CargarModulos() {}
