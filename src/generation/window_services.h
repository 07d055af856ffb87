#pragma once
// What the flows need of the window system. Each window layer implements it with its toolkit
// (src/app/ on Qt, src/win32/ on the Win32 API); tests implement it with a recording fake, so
// the flows run without a display.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generation/batch_report.h"
#include "text/native_path.h"
#include "text/types.h"

namespace seo {

class WindowServices {
public:
    virtual ~WindowServices() = default;

    // Window thread only. Texts are code page 936; multi-line boxes give and take CR LF.
    virtual void SetLabelCaption(std::string_view control, const Text& caption) = 0;
    // The full path shown while the pointer rests on the label; empty: none. Given after the
    // caption it belongs to: a new caption takes it away.
    virtual void SetLabelPathHint(std::string_view control, const NativePath& path);
    virtual Text GetEditText(std::string_view control) = 0;
    virtual void SetEditText(std::string_view control, const Text& text) = 0;
    // A greyed-out button takes no clicks.
    virtual void SetButtonEnabled(std::string_view control, bool enabled) = 0;

    // Modal, OK only, title "信息：", no icon.
    virtual void ShowMessage(const Text& text) = 0;
    // Modal; existing files only, several at once, starting in the program's directory.
    // The full paths in the dialog's order; empty on Cancel.
    virtual std::vector<NativePath> ChooseFilesToOpen(const Text& title) = 0;
    // Modal; a path may be typed. Empty on Cancel.
    virtual NativePath ChooseFolder(const Text& instruction) = 0;
    // Modal: a batch's summary, its failed files with why and the files saved with replaced
    // characters, in lists that scroll. True when the user asks to upload the failed files again.
    virtual bool ShowBatchReport(const BatchReport& report) = 0;
    // Holds the calling thread while the window keeps handling its messages. Returns true.
    // amount omitted and unit 0: waits until the process ends.
    virtual bool PumpingWait(std::optional<std::int32_t> amount = std::nullopt, std::int32_t unit = 0) = 0;
    // Shows the address in the user's default browser; the result is not examined.
    virtual void OpenAddress(const Text& url) = 0;

    // Any thread. The routine runs at once beside the caller; nobody waits for it.
    // Returns false when no thread could be started. By default a detached thread with a
    // stack deep enough for the script engine (thread_start.h).
    virtual bool StartThread(std::function<void()> routine);
    // Any thread; never waits for the window. The routine runs on the window's thread once
    // the delay has passed; routines still waiting when the window closes are dropped.
    virtual void PostToWindow(int delayMilliseconds, std::function<void()> routine) = 0;
    // All bytes of the file, or empty bytes when it cannot be read.
    virtual Bytes ReadWholeFile(const NativePath& path);
    // Creates or truncates the file and writes the bytes under an exclusive lock; false when
    // nothing could be written (another writer holds the file, or it cannot be opened).
    virtual bool WriteWholeFile(const NativePath& path, const Bytes& bytes);
};

}  // namespace seo
