/*
 * Stands in front of a real seo::WindowServices that is held by reference. Every call is passed on
 * unchanged, and the real object's return value comes back as is. Only SetLabelCaption does more:
 * captions for the status label are copied into a list before the real call. A test builds the
 * real services first, wraps them in this class, and binds the window to the wrapper. The list
 * then holds each status caption in the order it was set.
 */
#pragma once
// Window services that pass every call on to the real ones and note each caption the status
// line is given, in order, so a test sees every state a run went through, however fast.
#include <QStringList>

#include "app/qt_text.h"
#include "generation/control_names.h"
#include "generation/window_services.h"

class CaptionLog final : public seo::WindowServices {
public:
    // Only a reference is stored, so the real services must outlive this object. The wrapper owns
    // nothing.
    explicit CaptionLog(seo::WindowServices& real) : real_(real) {}

    // Public so a test can compare it directly. Captions are appended in call order, and repeats
    // are kept.
    QStringList statusCaptions;

    void SetLabelCaption(std::string_view control, const seo::Text& caption) override {
        // Only the status label is recorded; captions for other labels pass through unrecorded.
        // Each caption is converted to a QString before the real call is made.
        if (control == seo::control::kStatusLabel) statusCaptions.append(seo::TextToQString(caption));
        real_.SetLabelCaption(control, caption);
    }
    seo::Text GetEditText(std::string_view control) override { return real_.GetEditText(control); }
    void SetEditText(std::string_view control, const seo::Text& text) override { real_.SetEditText(control, text); }
    void SetButtonEnabled(std::string_view control, bool enabled) override { real_.SetButtonEnabled(control, enabled); }
    void ShowMessage(const seo::Text& text) override { real_.ShowMessage(text); }
    std::vector<seo::NativePath> ChooseFilesToOpen(const seo::Text& title) override {
        return real_.ChooseFilesToOpen(title);
    }
    seo::NativePath ChooseFolder(const seo::Text& instruction) override { return real_.ChooseFolder(instruction); }
    bool ShowBatchReport(const seo::BatchReport& report) override { return real_.ShowBatchReport(report); }
    bool PumpingWait(std::optional<std::int32_t> amount, std::int32_t unit) override {
        return real_.PumpingWait(amount, unit);
    }
    void OpenAddress(const seo::Text& url) override { real_.OpenAddress(url); }
    bool StartThread(std::function<void()> routine) override { return real_.StartThread(std::move(routine)); }
    void PostToWindow(int delayMilliseconds, std::function<void()> routine) override {
        real_.PostToWindow(delayMilliseconds, std::move(routine));
    }
    seo::Bytes ReadWholeFile(const seo::NativePath& path) override { return real_.ReadWholeFile(path); }
    bool WriteWholeFile(const seo::NativePath& path, const seo::Bytes& bytes) override {
        return real_.WriteWholeFile(path, bytes);
    }

private:
    seo::WindowServices& real_;
};
