#pragma once
// SDL textures of straight-alpha RGBA pictures, and SDL's failures thrown as exceptions.
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/render/handle.hpp"

namespace pm {

using Texture = Handle<SDL_Texture, SDL_DestroyTexture>;

// Throws std::runtime_error saying what failed, followed by SDL's error.
[[noreturn]] void fail_sdl(const std::string& what);

// A blended RGBA texture of the size given, filtered with `filter` when it is stretched.
Texture make_texture(SDL_Renderer* sdl, int access, int width, int height, SDL_ScaleMode filter);

// Copies a picture of packed RGBA rows `width` pixels wide into the whole texture.
void upload(SDL_Texture* texture, const std::uint8_t* rgba, int width);

}  // namespace pm
