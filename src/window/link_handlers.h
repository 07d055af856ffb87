#pragma once
// The buttons that lead the user to the service's site, the maker's forum and the links page.
#include "generation/window_services.h"
#include "window/window_settings.h"

namespace seo {

// Opens the site's root (window_description.h: SiteAddress) in the user's browser.
void OnVisitSiteClicked(WindowServices& services, const WindowSettings& settings);
// Opens the forum page, https://ForumHost/forum-78-1.html, in the user's browser.
void OnMoreSoftwareClicked(WindowServices& services, const WindowSettings& settings);
// Opens the links page (window_description.h: LinksPageAddress) in the user's browser.
void OnOpenLinksPageClicked(WindowServices& services, const WindowSettings& settings);

}  // namespace seo
