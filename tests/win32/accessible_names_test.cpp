// The names a screen reader and UI automation find the controls by, as the platform's
// accessibility layer (MSAA, on which UI automation builds for these controls) reports them:
// a box takes the name of the static label just before it, a hidden one where the page shows
// none; every other control is named by its own text.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>

#include "support/accessible_names.h"
#include "win32/wide_text.h"
#include "window/window_description.h"
#include "window_fixture.h"

namespace seo::win32::testing {
namespace {

// IAccessible's identity, as the platform defines it: the one this program linked from the
// toolchain's libraries was refused (no such interface) under Wine.
constexpr GUID kAccessibleInterface{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The name of the control's client object, or a note of what failed.
std::wstring AccessibleNameOf(HWND control) {
    IAccessible* accessible = nullptr;
    const HRESULT found = ::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kAccessibleInterface,
                                                       reinterpret_cast<void**>(&accessible));
    if (FAILED(found) || !accessible) return L"(no accessible object: " + std::to_wstring(static_cast<unsigned long>(found)) + L")";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT named = accessible->get_accName(self, &name);
    accessible->Release();
    if (FAILED(named)) return L"(no name)";
    std::wstring result = name ? std::wstring(name, ::SysStringLen(name)) : std::wstring();
    ::SysFreeString(name);
    return result;
}

std::wstring ClassOf(HWND control) {
    wchar_t name[64] = {};
    ::GetClassNameW(control, name, 64);
    return name;
}

class AccessibleNames : public ::testing::Test {
protected:
    void SetUp() override { comStarted_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override {
        if (comStarted_) ::CoUninitialize();
    }
    bool comStarted_ = false;
    WindowUnderTest window_;
};

TEST_F(AccessibleNames, EveryControlIsFoundByItsName) {
    for (const auto& expected : seo::testing::kAccessibleNames) {
        SCOPED_TRACE(std::string(expected.control));
        HWND control = window_.Control(expected.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(AccessibleNameOf(control), Utf8ToWide(expected.name));
    }
}

// What the names rest on, for the accessibility layers that read it from the window's order:
// the window just before each box is an invisible static label of no size holding the name.
TEST_F(AccessibleNames, EachBoxHasItsNameLabelJustBeforeIt) {
    for (const window::ControlDescription& c : window::Controls()) {
        if (c.kind != window::ControlKind::SingleLineEdit && c.kind != window::ControlKind::MultiLineEdit) continue;
        SCOPED_TRACE(std::string(c.name));
        HWND label = ::GetWindow(window_.Control(c.name), GW_HWNDPREV);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(ClassOf(label), L"Static");
        EXPECT_EQ(WindowTextOf(label), Utf8ToWide(c.accessibleName));
        EXPECT_FALSE(::IsWindowVisible(label));
        RECT box{};
        ::GetClientRect(label, &box);
        EXPECT_EQ(box.right, 0);
        EXPECT_EQ(box.bottom, 0);
    }
}

// The names stay when the boxes' texts change: they never come from what the user typed.
TEST_F(AccessibleNames, TypedTextDoesNotRenameABox) {
    window_.Services().SetEditText(control::kSourceBox, "abc");
    window_.Services().SetEditText(control::kPassCountBox, "12");
    EXPECT_EQ(AccessibleNameOf(window_.Control(control::kSourceBox)), L"原文");
    EXPECT_EQ(AccessibleNameOf(window_.Control(control::kPassCountBox)), L"处理次数");
}

}  // namespace
}  // namespace seo::win32::testing
