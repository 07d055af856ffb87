/*
 * Button handlers that build an address from the settings' host names and ask the window services
 * to open it.
 */
#include "app/link_handlers.h"

namespace seo {

void OnVisitSiteClicked(WindowServices& services, const WindowSettings& settings) {
    services.OpenAddress("http://" + settings.serviceHost + "/");
}

void OnMoreSoftwareClicked(WindowServices& services, const WindowSettings& settings) {
    services.OpenAddress("https://" + settings.forumHost + "/forum-78-1.html");
}

}  // namespace seo
