#pragma once
// The program's wiring: every button of the main window bound to its work.
#include "generation/process_state.h"
#include "generation/window_services.h"

namespace seo::win32 {

class MainWindow;

// The four flow buttons (generate, import files, choose the save folder, batch) post to the
// window's service host; the two link buttons open the site and the forum page, and the links
// pane's own button, where it shows one, the links page. A click on the status label opens the
// details of what it shows. The services and the state must outlive every batch worker: the
// program keeps both until the process ends.
void BindWindow(MainWindow& window, WindowServices& services, ProcessState& state);

}  // namespace seo::win32
