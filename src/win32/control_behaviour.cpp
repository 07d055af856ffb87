#include "win32/control_behaviour.h"

#include <commctrl.h>

namespace seo::win32 {
namespace {

constexpr UINT_PTR kEditSubclass = 1;

LRESULT CALLBACK EditProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    const auto kind = static_cast<ControlKind>(data);
    switch (message) {
        case WM_GETDLGCODE: {
            LRESULT code = ::DefSubclassProc(box, message, wParam, lParam);
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            if (key && key->message == WM_KEYDOWN && (key->wParam == VK_TAB || key->wParam == VK_ESCAPE)) {
                code &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
            }
            return code & ~DLGC_WANTTAB;
        }
        case WM_KEYDOWN:
            // Ctrl+A selects all, which multi-line boxes do not do by themselves.
            if (wParam == 'A' && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0) {
                ::SendMessageW(box, EM_SETSEL, 0, -1);
                return 0;
            }
            break;
        case WM_CHAR:
            // The character Ctrl+A makes: already handled as a key.
            if (wParam == 0x01) return 0;
            [[fallthrough]];
        case WM_IME_CHAR:
            if (kind == ControlKind::SingleLineEdit && !PassCountAccepts(static_cast<wchar_t>(wParam))) return 0;
            // A tab typed into a box would be a character; Tab moves the focus instead.
            if (wParam == L'\t') return 0;
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(box, &EditProcedure, kEditSubclass);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

bool PassCountAccepts(wchar_t typed) {
    const bool control = typed < 0x20 || typed == 0x7F;
    return control || (typed >= L'0' && typed <= L'9') || typed == L'-';
}

void ApplyEditBehaviour(HWND box, ControlKind kind) {
    ::SetWindowSubclass(box, &EditProcedure, kEditSubclass, static_cast<DWORD_PTR>(kind));
}

}  // namespace seo::win32
