// laneshot-picdiff A.png B.png [...]: pairs of pictures of the same size, compared pixel by
// pixel in CIE L*a*b* (sRGB, D65). Prints mean, p99 and maximum delta E (CIE76) and the share
// of pixels over 2.3 (about what an eye notices side by side) for each pair. Exit status 2 on
// an unreadable picture or sizes that differ.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Measures how different two pictures look, pair by pair. Each picture is loaded into one common
// byte layout, each pixel goes from sRGB through linear light and XYZ to L*a*b*, and the distances
// between matching pixels are gathered into one list for the statistics. A pair that cannot be
// compared sets the exit status but does not stop the pairs after it.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The straight part meets the cube root at the threshold: for t = 216/24389 both give 6/29, so
// dark colours show no jump.
double F(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116; }

// Reads three bytes as red, green and blue and ignores alpha. Dividing by the D65 white point
// makes white come out at about L 100, a 0, b 0, and greys near a 0, b 0.
std::array<double, 3> Lab(const std::uint8_t* p) {
    const double r = Linear(p[0] / 255.0), g = Linear(p[1] / 255.0), b = Linear(p[2] / 255.0);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const double fx = F(x), fy = F(y), fz = F(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The caller owns the returned surface. RGBA32 means the bytes lie in the order R, G, B, A on any
// machine, which Lab and the four-byte step in main rely on.
SDL_Surface* Load(const char* file) {
    SDL_Surface* s = IMG_Load(file);
    if (!s) {
        std::fprintf(stderr, "laneshot-picdiff: cannot read %s: %s\n", file, SDL_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    // argc counts the program name, so complete pairs make it odd: 3 for one pair, 5 for two.
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: laneshot-picdiff OLD.png NEW.png [OLD.png NEW.png ...]\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        SDL_Surface* a = Load(argv[i]);
        SDL_Surface* b = Load(argv[i + 1]);
        if (!a || !b || a->w != b->w || a->h != b->h) {
            if (a && b) std::fprintf(stderr, "laneshot-picdiff: %s and %s differ in size\n", argv[i], argv[i + 1]);
            // Either pointer may be null here; SDL_FreeSurface ignores null.
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
            status = 2;
            continue;
        }
        std::vector<double> d;
        d.reserve(static_cast<std::size_t>(a->w) * a->h);
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) {
                // Rows are stepped by each surface's own pitch, which can be larger than four
                // times the width.
                const auto* pa = static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch + x * 4;
                const auto* pb = static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch + x * 4;
                const auto la = Lab(pa), lb = Lab(pb);
                d.push_back(std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                                      (la[2] - lb[2]) * (la[2] - lb[2])));
            }
        double sum = 0;
        std::size_t noticed = 0;
        for (double v : d) {
            sum += v;
            noticed += v > 2.3;
        }
        const double mean = sum / static_cast<double>(d.size());
        const double worst = *std::max_element(d.begin(), d.end());
        // For 1000 pixels k is 990, so d[k] is the 991st smallest distance. nth_element puts that
        // value in place without a full sort, but reorders the list, so pixel positions are lost
        // from here on.
        const std::size_t k = std::min(d.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(d.size())));
        std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
        std::printf("%s: mean %.3f p99 %.3f max %.2f over2.3 %.3f%%\n", argv[i + 1], mean, d[k], worst,
                    100.0 * static_cast<double>(noticed) / static_cast<double>(d.size()));
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
    }
    return status;
}
