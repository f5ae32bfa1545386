#include "platform/services/url_opener.hpp"

#include <SDL.h>

namespace pm {

bool open_in_browser(const std::string& url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) return false;
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace pm
