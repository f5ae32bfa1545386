#include "platform/render/sdl_texture.hpp"

#include <stdexcept>

namespace pm {
namespace {

// Straight-alpha RGBA bytes in memory order, whatever the machine's endianness.
constexpr Uint32 rgba_bytes = SDL_PIXELFORMAT_RGBA32;

}  // namespace

void fail_sdl(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

Texture make_texture(SDL_Renderer* sdl, int access, int width, int height, SDL_ScaleMode filter) {
    Texture texture{SDL_CreateTexture(sdl, rgba_bytes, access, width, height)};
    if (!texture) fail_sdl("cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " texture");
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), filter);
    return texture;
}

void upload(SDL_Texture* texture, const std::uint8_t* rgba, int width) {
    if (SDL_UpdateTexture(texture, nullptr, rgba, width * 4) != 0) fail_sdl("cannot upload a texture");
}

}  // namespace pm
