#pragma once
// The two buttons that lead the user to the service's site and the maker's forum.
#include "app/window_settings.h"
#include "generation/window_services.h"

namespace seo {

// Opens the site's root, http://ServiceHost/, in the user's browser.
void OnVisitSiteClicked(WindowServices& services, const WindowSettings& settings);
// Opens the forum page, https://ForumHost/forum-78-1.html, in the user's browser.
void OnMoreSoftwareClicked(WindowServices& services, const WindowSettings& settings);

}  // namespace seo
