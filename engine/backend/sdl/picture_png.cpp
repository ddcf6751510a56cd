/*
 * Saves and loads pictures as PNG through SDL_image, using byte-order RGBA on both ways, so that
 * Picture's buffer holds four bytes per pixel, rows top first and without padding.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/gfx/picture.h"

namespace eng::gfx {

bool WritePng(const Picture& p, const std::string& path, std::string* error) {
    // The surface borrows the picture's pixels instead of copying them, so p must stay alive until
    // SDL_FreeSurface, which leaves that buffer alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(p.rgba.data()), p.width, p.height, 32,
                                                        p.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok && error) *error = SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

bool ReadPng(const std::string& path, Picture* out, std::string* error) {
    SDL_Surface* s = IMG_Load(path.c_str());
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!rgba) {
        if (error) *error = std::string("cannot read ") + path + ": " + SDL_GetError();
        return false;
    }
    out->width = rgba->w;
    out->height = rgba->h;
    out->rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    // SDL may pad its rows, so the source steps by pitch while the target steps by width * 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out->rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace eng::gfx
