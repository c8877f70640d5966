#pragma once

// The forms-and-controls layer in one include.
//
// A window is a class derived from Form. Its controls are members declared in design order,
// each with its row of the design (Diseno: name, container, position, size at 96 DPI, text,
// font, colours, flags, then the kind's own fields); handlers are connections to the
// controls' events, and the form's own events are virtual Form_* members:
//
//   class frmLogin : public Form {
//    public:
//     frmLogin() : Form({.nombre = L"frmLogin", .caption = L"Iniciar sesión en Quenvaro",
//                        .ancho = 506, .alto = 282, .colorFondo = 0xFFFFFF,
//                        .borde = EstiloBorde::FijoHerramienta, .banderas = VistaPreviaTeclas}) {
//       tmrError.Tick.Conectar([this] { tmrError_Timer(); });
//     }
//     PictureBox pnlCargando{this, {.nombre = L"pnlCargando", .x = 14, .y = 11, .ancho = 477,
//                                   .alto = 246, .banderas = Oculto | SinBorde}};
//     Label lblBienve{this, {.nombre = L"lblBienve", .contenedor = &pnlCargando, .x = 35, .y = 14,
//                            .ancho = 408, .alto = 89, .texto = L"Iniciando Quenvaro ...",
//                            .fuente = {L"Arial", 12}}};
//     Timer tmrError{this, {.nombre = L"tmrError", .banderas = Deshabilitado, .intervalo = 1500}};
//    protected:
//     void Form_Load() override;
//     void Form_KeyDown(int& KeyCode, int Shift) override;
//    private:
//     void tmrError_Timer();
//   };
//
// Instancia<frmLogin>() is the default instance (created on first use, cleared by Unload);
// Load, Show(vbModeless / vbModal, owner), Hide and Unload work as in the class library.
// Positions, sizes and mouse coordinates at run time are pixels.
#include "CheckBox.h"
#include "Control.h"
#include "Evento.h"
#include "Form.h"
#include "Formularios.h"
#include "Gdi.h"
#include "GdiPlus.h"
#include "Image.h"
#include "Label.h"
#include "Menu.h"
#include "PictureBox.h"
#include "ProgressBar.h"
#include "PropertyBag.h"
#include "Reloj.h"
#include "Shape.h"
#include "TextBox.h"
#include "Timer.h"
#include "UserControl.h"
