/*
 * Embeds the web browser control in a window and sends it to an address. BrowserSite is the
 * container side, a single COM object that acts as the client site, the in-place site and the
 * in-place frame. It holds the control's IOleObject and IWebBrowser2 and sizes the control to the
 * window's client area. BrowserHost::Create first checks that an HTML document object can be made,
 * then has the site embed and navigate. The host owns the site's first reference and drops it
 * after Close in the destructor.
 */
#include "win32/browser_host.h"

#include <exdisp.h>
#include <ole2.h>

#include <atomic>

namespace seo::win32 {
namespace {

// The browser control's HTML document; the import libraries do not carry its class ID.
constexpr CLSID kHtmlDocumentClass = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

}  // namespace

// The least a container gives an embedded control: its client site and an in-place frame that
// is the host window itself. Everything optional answers "not implemented".
class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    // The reference count starts at 1, and that reference belongs to whoever calls new.
    explicit BrowserSite(HWND window) : window_(window) {}

    // The steps run in order: create, hand over the site, activate in place over the client area,
    // get the browser interface, then navigate. A step that fails leaves what was already obtained
    // for Close to release.
    bool Embed(const std::wstring& address) {
        if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                      reinterpret_cast<void**>(&object_))))
            return false;
        if (FAILED(object_->SetClientSite(static_cast<IOleClientSite*>(this)))) return false;
        RECT area = Area();
        if (FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0, window_,
                                   &area)))
            return false;
        if (FAILED(object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_)))) return false;
        // Navigate takes a BSTR, so the address is copied into one and freed once the call
        // returns.
        BSTR url = ::SysAllocString(address.c_str());
        const HRESULT navigated = browser_->Navigate(url, nullptr, nullptr, nullptr, nullptr);
        ::SysFreeString(url);
        return SUCCEEDED(navigated);
    }

    void Close() {
        if (browser_) {
            browser_->Release();
            browser_ = nullptr;
        }
        if (object_) {
            // The object is closed first, and then its pointer back to this site is dropped, so
            // the object no longer holds a reference to the site before the site's own last
            // Release.
            object_->Close(OLECLOSE_NOSAVE);
            object_->SetClientSite(nullptr);
            object_->Release();
            object_ = nullptr;
        }
    }

    void Resize() {
        if (!object_) return;
        IOleInPlaceObject* inPlace = nullptr;
        if (SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
            const RECT area = Area();
            // Position and clip are both the whole client area, so the control fills the window
            // after it has been resized.
            inPlace->SetObjectRects(&area, &area);
            inPlace->Release();
        }
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Each interface is handed out through the base it belongs to. IOleWindow comes through
        // the site and IOleInPlaceUIWindow through the frame, and all of them share the one count.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
            *out = static_cast<IOleClientSite*>(this);
        } else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow) {
            *out = static_cast<IOleInPlaceSite*>(this);
        } else if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow) {
            *out = static_cast<IOleInPlaceFrame*>(this);
        } else {
            return E_NOINTERFACE;
        }
        // Every pointer given out carries its own reference, as COM requires of QueryInterface.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        // The destructor is private, so only the last Release can delete the object.
        if (left == 0) delete this;
        return left;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (both the site and the frame)
    STDMETHODIMP GetWindow(HWND* window) override {
        *window = window_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame pointer handed out is owned by the caller, so it gets its own reference.
        AddRef();
        *document = nullptr;
        *position = Area();
        *clip = Area();
        info->fMDIApp = FALSE;
        info->hwndFrame = window_;
        info->haccel = nullptr;
        // The frame has no accelerator table of its own.
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow
    STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

    // IOleInPlaceFrame
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE reports that the frame did not handle the message, so the control processes it
    // itself.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    ~BrowserSite() = default;

    RECT Area() const {
        RECT area{};
        ::GetClientRect(window_, &area);
        return area;
    }

    HWND window_;
    std::atomic<ULONG> references_{1};
    IOleObject* object_ = nullptr;
    IWebBrowser2* browser_ = nullptr;
};

// Creating the HTML document object and releasing it at once only tests whether the engine is
// present.
bool HtmlEngineAvailable() {
    IUnknown* document = nullptr;
    if (FAILED(::CoCreateInstance(kHtmlDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&document))))
        return false;
    document->Release();
    return true;
}

std::unique_ptr<BrowserHost> BrowserHost::Create(HWND window, const std::wstring& address) {
    // Without an engine the control would navigate for ever and show nothing.
    if (!HtmlEngineAvailable()) return nullptr;
    auto* site = new BrowserSite(window);
    if (!site->Embed(address)) {
        // Close releases whatever Embed had obtained before it failed, and Release drops the
        // creator's reference, which deletes the site.
        site->Close();
        site->Release();
        return nullptr;
    }
    std::unique_ptr<BrowserHost> host(new BrowserHost);
    // The host takes over the first reference, the one new gave.
    host->site_ = site;
    return host;
}

BrowserHost::~BrowserHost() {
    if (site_) {
        // Close drops the control's references, and the site's own reference is released last.
        site_->Close();
        site_->Release();
    }
}

void BrowserHost::Resize() {
    if (site_) site_->Resize();
}

}  // namespace seo::win32
