/*
 * Each click handler builds one address from the settings and asks the services to open it. Only
 * the forum address is assembled here; the other two come from window_description.
 */
#include "window/link_handlers.h"

#include "window/window_description.h"

namespace seo {

void OnVisitSiteClicked(WindowServices& services, const WindowSettings& settings) {
    services.OpenAddress(window::SiteAddress(settings));
}

void OnMoreSoftwareClicked(WindowServices& services, const WindowSettings& settings) {
    services.OpenAddress("https://" + settings.forumHost + "/forum-78-1.html");
}

void OnOpenLinksPageClicked(WindowServices& services, const WindowSettings& settings) {
    services.OpenAddress(window::LinksPageAddress(settings));
}

}  // namespace seo
