/*
 * Implements the browser control's host as one reference-counted COM object that answers for the
 * client site, the in-place site, the in-place frame and the event sink. QueryInterface maps each
 * of these IIDs to a base pointer. The count starts at 1 for the reference that Navegador adopts,
 * and the object deletes itself at zero. Invoke turns each event's VARIANT arguments into plain
 * values with the helpers here, calls the owning Navegador, and writes Cancel back. After Soltar,
 * window requests fail and Invoke answers DISP_E_MEMBERNOTFOUND.
 */
#include "SitioNavegador.h"

#include <exdispid.h>

#include <string>

#include "Err.h"
#include "Navegador.h"

namespace {

// An argument as the event passes it: by value, or by reference to a VARIANT.
const VARIANT& Valor(const VARIANT& v) {
  // Event arguments declared as VARIANT* arrive as VT_BYREF | VT_VARIANT; the value they point to
  // is used.
  if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) return *v.pvarVal;
  return v;
}

// Converts into a separate VARIANT, so the event's own argument is never changed; a failed
// conversion gives "".
std::wstring Texto(const VARIANT& v) {
  VARIANT t;
  VariantInit(&t);
  std::wstring r;
  if (SUCCEEDED(VariantChangeType(&t, const_cast<VARIANT*>(&Valor(v)), 0, VT_BSTR)) && t.bstrVal) r.assign(t.bstrVal, SysStringLen(t.bstrVal));
  VariantClear(&t);
  return r;
}

// A value that cannot become VT_I4 gives 0.
long Numero(const VARIANT& v) {
  VARIANT t;
  VariantInit(&t);
  long r = 0;
  if (SUCCEEDED(VariantChangeType(&t, const_cast<VARIANT*>(&Valor(v)), 0, VT_I4))) r = t.lVal;
  VariantClear(&t);
  return r;
}

// The pointer carries no added reference: it is valid only during the event.
IDispatch* Objeto(const VARIANT& v) {
  const VARIANT& x = Valor(v);
  return x.vt == VT_DISPATCH ? x.pdispVal : nullptr;
}

// A Cancel argument: a VARIANT_BOOL that the handler writes back.
class ArgCancelar {
 public:
  // Reads the incoming Cancel, lets the handler change valor, and writes the result back when the
  // case's scope ends, before Invoke returns. An argument of any other type leaves valor false and
  // writes nothing.
  explicit ArgCancelar(const VARIANT& v) : p_(v.vt == (VT_BYREF | VT_BOOL) ? v.pboolVal : nullptr) {
    valor = p_ && *p_ != VARIANT_FALSE;
  }
  ~ArgCancelar() {
    if (p_) *p_ = valor ? VARIANT_TRUE : VARIANT_FALSE;
  }
  bool valor;

 private:
  VARIANT_BOOL* p_;
};

}  // namespace

// IUnknown is always given through IOleClientSite so the object keeps one identity. IOleWindow is
// routed through IOleInPlaceSite because two of the bases derive from it. Each success adds a
// reference.
HRESULT SitioNavegador::QueryInterface(REFIID riid, void** pp) {
  if (!pp) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
    *pp = static_cast<IOleClientSite*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
    *pp = static_cast<IOleInPlaceSite*>(this);
  } else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) {
    *pp = static_cast<IOleInPlaceFrame*>(this);
  } else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
    *pp = static_cast<IDispatch*>(this);
  } else {
    *pp = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG SitioNavegador::AddRef() { return ++referencias_; }

// The count is copied before the delete, so no member is read after the object is gone.
ULONG SitioNavegador::Release() {
  const ULONG n = --referencias_;
  // A COM object ends with its last reference, wherever that is held.
  if (n == 0) delete this;
  return n;
}

HRESULT SitioNavegador::GetMoniker(DWORD, DWORD, IMoniker** m) {
  if (m) *m = nullptr;
  return E_NOTIMPL;
}

HRESULT SitioNavegador::GetContainer(IOleContainer** c) {
  if (c) *c = nullptr;
  return E_NOINTERFACE;
}

HRESULT SitioNavegador::GetWindow(HWND* h) {
  if (!h) return E_POINTER;
  *h = duenio_ ? duenio_->hWnd() : nullptr;
  return *h ? S_OK : E_FAIL;
}

// The frame handed out is this object, with the reference the out pointer needs; no document
// window is given. Position and clip are both the owner's client area, the frame window is its
// root ancestor, and no accelerators are offered.
HRESULT SitioNavegador::GetWindowContext(IOleInPlaceFrame** marco, IOleInPlaceUIWindow** documento, LPRECT posicion,
                                         LPRECT recorte, LPOLEINPLACEFRAMEINFO info) {
  if (!marco || !documento || !posicion || !recorte || !info) return E_POINTER;
  *documento = nullptr;
  if (!duenio_ || !duenio_->hWnd()) {
    *marco = nullptr;
    return E_FAIL;
  }
  *marco = this;
  AddRef();
  GetClientRect(duenio_->hWnd(), posicion);
  *recorte = *posicion;
  info->fMDIApp = FALSE;
  info->hwndFrame = GetAncestor(duenio_->hWnd(), GA_ROOT);
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

HRESULT SitioNavegador::GetTypeInfoCount(UINT* n) {
  if (n) *n = 0;
  return S_OK;
}

// vivo keeps the site alive while a handler runs, even if that handler releases the control and,
// with it, the site's last other reference. After a caught error the event still reports S_OK.
HRESULT SitioNavegador::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) {
  if (!duenio_ || !p) return DISP_E_MEMBERNOTFOUND;
  // A run-time error in a handler ends here: it must not unwind through the control.
  try {
    ComRef<SitioNavegador> vivo = ComRef<SitioNavegador>::Compartir(this);
    return Despachar(id, *p) ? S_OK : DISP_E_MEMBERNOTFOUND;
  } catch (const ErrorVB& e) {
    ErrorNoControlado::Reportar(e);
  }
  return S_OK;
}

// rgvarg holds the arguments in reverse. BeforeNavigate2's seven are Cancel a[0], Headers a[1],
// PostData a[2], TargetFrameName a[3], Flags a[4], URL a[5] and pDisp a[6]. NavigateError's five
// put StatusCode at a[1] and URL at a[3]. An unexpected count skips the handler but still reports
// success. Ambient properties have negative DISPIDs and get DISP_E_MEMBERNOTFOUND, so the control
// uses its defaults.
bool SitioNavegador::Despachar(DISPID id, DISPPARAMS& p) {
  // Arguments come last first.
  const VARIANT* a = p.rgvarg;
  const UINT n = p.cArgs;
  switch (id) {
    case DISPID_BEFORENAVIGATE2:
      if (n == 7) {
        ArgCancelar cancel(a[0]);
        duenio_->BeforeNavigate2(Objeto(a[6]), Texto(a[5]), Numero(a[4]), Texto(a[3]), cancel.valor);
      }
      break;
    case DISPID_NEWWINDOW2:
      if (n == 2) {
        ArgCancelar cancel(a[0]);
        duenio_->NewWindow2(cancel.valor);
      }
      break;
    case DISPID_DOWNLOADBEGIN:
      duenio_->DownloadBegin();
      break;
    case DISPID_DOWNLOADCOMPLETE:
      duenio_->DownloadComplete();
      break;
    case DISPID_FILEDOWNLOAD:
      // Older controls pass only Cancel.
      if (n >= 1) {
        ArgCancelar cancel(a[0]);
        // ActiveDocument is a[1] when it is passed; without it, the download is treated as an
        // active document.
        duenio_->FileDownload(n >= 2 ? Numero(a[1]) != 0 : true, cancel.valor);
      }
      break;
    case DISPID_NAVIGATEERROR:
      if (n == 5) duenio_->AlFallarNavegacion(Texto(a[3]), Numero(a[1]));
      break;
    default:
      // Other events, and the ambient properties the control asks its site for: the
      // control's defaults serve.
      return id > 0;
  }
  return true;
}
