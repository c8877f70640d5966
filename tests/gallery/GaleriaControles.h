#pragma once

// The custom controls' page of the gallery. With `captura` it puts the controls in each of
// their states, saves <program folder>\screenshots\controls.png and closes; returns false
// when the screenshot could not be saved.
bool MostrarGaleriaControles(bool captura);
