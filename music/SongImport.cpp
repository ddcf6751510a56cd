// The import of a player's own file, from the file to a song folder under "usersongs/".
// Everything is made in a temporary folder beside the songs and renamed into place at the
// end, so a failed or interrupted import leaves no half song.
#include "music/SongImport.h"

#include <openssl/evp.h>
#include <signal.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "audio_io.hpp"
#include "engine/audio/audio_file.h"
#include "engine/gfx/picture.h"
#include "engine/storage.h"
#include "loudness.hpp"
#include "master.hpp"

namespace SongImport {

namespace fs = std::filesystem;
using songgen::Bus;
using songgen::kRate;

namespace {

// Both ends are inclusive, and Decode tests them against the frames it has read, not against the
// length in the header.
constexpr double kMinSeconds = 30;
constexpr double kMaxSeconds = 15 * 60;
constexpr double kSilentDb = -60;  // peak below this: nothing to chart
// Limits in bytes, not characters: 60 bytes hold 60 ASCII letters but only 20 characters of three
// bytes each.
constexpr std::size_t kTitleBytes = 60, kArtistBytes = 40;
// The leading dot makes NextId pass over these folders, and CleanLeftovers finds them by the whole
// prefix, so the process id must follow it directly.
constexpr const char* kTempPrefix = ".import-";

// A failure with the line the player sees.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Not derived from std::exception, so the general handler in Import cannot take a cancellation for
// an error.
struct Cancelled {};

// The point where an import can stop. It leaves by an exception, so whatever a caller holds across
// it must be released by a destructor or by Import's handlers. Cancellation is tested first, so a
// stopped step reports no progress.
void Check(const Options& o, float share) {
    if (o.cancel && o.cancel->load()) throw Cancelled{};
    if (o.progress) o.progress(share);
}

// The digest is the identity of an imported file: Existing compares it to find an earlier import
// of the same bytes, and Cover takes its colours from the first four digits. The file is read in
// blocks of 64 KiB, so its size does not matter for memory.
std::string HexSha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure("cannot read " + file.string());
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last read usually comes up short and puts the stream in a failed state, yet its
        // bytes still count. That is why gcount decides here and not the stream.
        if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<std::size_t>(in.gcount()));
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx.get(), md, &len);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // High half first, so the byte 0xa7 becomes "a7" and a 32-byte digest becomes 64 digits.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

// What Decode hands on: two channels already at kRate, the tags as they stand in the file (Import
// cleans them), and whether the source was MP3 and so might be kept without encoding.
struct Decoded {
    Bus audio;
    std::string title, artist;
    bool mp3 = false;
};

// Cubic (Catmull-Rom) resampling to the set's rate; enough for charting and for an encoder
// whose low-pass sits well below the new Nyquist.
std::vector<float> Resample(const std::vector<float>& x, int from) {
    // The test for empty input also protects the clamp below, whose upper bound would otherwise be
    // -1.
    if (from == kRate || x.empty()) return x;
    // Source samples per output sample: a source at half of kRate gives 0.5, and so twice as many
    // samples out.
    const double step = static_cast<double>(from) / kRate;
    const auto n = static_cast<std::size_t>(static_cast<double>(x.size()) / step);
    std::vector<float> y(n);
    // Indexes outside the input repeat the first or last sample, since the curve needs one
    // neighbour before and two after the position.
    auto at = [&](std::ptrdiff_t i) {
        return x[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(x.size()) - 1))];
    };
    for (std::size_t k = 0; k < n; ++k) {
        const double pos = static_cast<double>(k) * step;
        const auto i = static_cast<std::ptrdiff_t>(pos);
        const auto t = static_cast<float>(pos - static_cast<double>(i));
        const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // The curve goes through the samples themselves: t = 0 gives p1 exactly, and as t nears 1
        // the value nears p2.
        y[k] = p1 + 0.5f * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
    }
    return y;
}

// Turns any file libsndfile can read into stereo at kRate, or throws a Failure worded for the
// player. Length and silence are judged on the decoded samples, so a wrong header cannot pass a
// file that is too short, too long or silent.
Decoded Decode(const fs::path& file, const Options& o) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sf(sf_open(file.c_str(), SFM_READ, &info), sf_close);
    // With no handle to ask, sf_strerror(nullptr) gives the reason of the failed open.
    if (!sf)
        throw Failure(file.filename().string() + " is not an audio file that can be read (" + sf_strerror(nullptr) +
                      ")");
    if (info.channels < 1 || info.samplerate < 8000 || info.samplerate > 384000)
        throw Failure(file.filename().string() + " has no usable audio stream");
    Decoded d;
    d.mp3 = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    if (const char* t = sf_get_string(sf.get(), SF_STR_TITLE)) d.title = t;
    if (const char* a = sf_get_string(sf.get(), SF_STR_ARTIST)) d.artist = a;
    // Read no more than a song may last, whatever the header claims.
    const auto cap = static_cast<sf_count_t>((kMaxSeconds + 1) * info.samplerate);
    const int ch = info.channels;
    // The buffer is interleaved and holds 8192 frames, the same count that each read below asks
    // for.
    std::vector<float> l, r, buf(static_cast<std::size_t>(ch) * 8192);
    sf_count_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(sf.get(), buf.data(), 8192);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* f = &buf[static_cast<std::size_t>(i * ch)];
            // A mono file plays the same on both sides.
            float left = f[0], right = ch > 1 ? f[1] : f[0];
            // More than two channels: the rest go to both sides.
            for (int c = 2; c < ch; ++c) {
                // In a file of six channels, channels 2 to 5 are each added at half level to left
                // and right. The sum may pass 1.0; nothing is clipped here.
                left += f[c] * 0.5f;
                right += f[c] * 0.5f;
            }
            // One NaN or infinity would spoil every later sum and peak it enters, so such a sample
            // becomes silence.
            l.push_back(std::isfinite(left) ? left : 0.0f);
            r.push_back(std::isfinite(right) ? right : 0.0f);
        }
        total += got;
        // The cap lies one second past the limit, so stopping here always leaves a length above
        // kMaxSeconds, which the test after the loop reports as too long. At 44100 Hz the cap is
        // 901 * 44100 = 39734100 frames.
        if (total > cap) break;
        // With full blocks this holds once in 262144 frames, that is every 32nd block, which keeps
        // the callback from running on each read. The share goes from 0.02 to 0.12, below the 0.15
        // that Import reports next.
        if ((total & 0x3ffff) < 8192)
            Check(o, 0.02f + 0.1f * std::min(1.0f, static_cast<float>(total) / static_cast<float>(cap)));
    }
    // A decoding error after some frames is no failure in itself: what was read is used if it is
    // long enough.
    if (sf_error(sf.get()) != SF_ERR_NO_ERROR && total == 0)
        throw Failure(file.filename().string() + " cannot be decoded (" + sf_strerror(sf.get()) + ")");
    const double seconds = static_cast<double>(total) / info.samplerate;
    if (total == 0) throw Failure(file.filename().string() + " holds no audio");
    if (seconds < kMinSeconds)
        throw Failure(file.filename().string() + " is too short: " + std::to_string(static_cast<int>(seconds)) +
                      " s (a song needs at least 30 s)");
    if (seconds > kMaxSeconds) throw Failure(file.filename().string() + " is too long (15 minutes at the most)");
    d.audio.l = Resample(l, info.samplerate);
    d.audio.r = Resample(r, info.samplerate);
    // The peak is taken over both channels after resampling; the limit of -60 dB is an amplitude
    // of 0.001.
    float peak = 0;
    for (std::size_t i = 0; i < d.audio.size(); ++i)
        peak = std::max({peak, std::fabs(d.audio.l[i]), std::fabs(d.audio.r[i])});
    if (songgen::dbOf(peak) < kSilentDb) throw Failure(file.filename().string() + " is silent");
    // Hot masters clip; the limiter brings them back under the ceiling below.
    return d;
}

// Start sample of the 30 s with the most energy, on whole seconds.
std::size_t LoudestStretch(const Analysis& a, double seconds) {
    // The window in energy frames: 30 s with a hop of 0.5 s is 60 frames. A song no longer than
    // the window starts at 0.
    const auto per = static_cast<std::size_t>(std::lround(seconds / a.energyHop));
    if (a.energy.size() <= per) return 0;
    double sum = 0, best = -1;
    std::size_t bestAt = 0;
    // A sliding sum of squares: each step adds the frame that enters and takes off the one that
    // leaves, so one pass is enough. With per = 3, step i = 4 covers frames 2 to 4 and the start
    // is 2. On equal sums the earliest stretch stays, as the comparison is strict.
    for (std::size_t i = 0; i < a.energy.size(); ++i) {
        sum += static_cast<double>(a.energy[i]) * a.energy[i];
        if (i >= per) sum -= static_cast<double>(a.energy[i - per]) * a.energy[i - per];
        if (i + 1 >= per && sum > best) {
            best = sum;
            bestAt = i + 1 - per;
        }
    }
    // The cast cuts to whole seconds before the multiplication: frame 125 at a hop of 0.5 s is
    // 62.5 s, so the start is sample 62 * kRate.
    return static_cast<std::size_t>(static_cast<double>(bestAt) * a.energyHop) * kRate;
}

// The cover: the song's energy over time as a ring of neon bars around its average
// spectrum, glowing on the dark violet of the game's covers.
eng::gfx::Picture Cover(const Analysis& a, const std::vector<float>& mono, const std::string& hash) {
    constexpr int kSize = 256;
    eng::gfx::Picture p;
    p.width = p.height = kSize;
    p.rgba.assign(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    // Hue pair from the file, so two covers differ even for similar music.
    const double hueA = static_cast<double>(std::stoul(hash.substr(0, 4), nullptr, 16) % 360);
    // The second hue lies 150 degrees further round the circle and wraps: 300 becomes 90. A hash
    // that starts with "ffff" gives 65535 % 360 = 15 and so 165.
    const double hueB = std::fmod(hueA + 150, 360);
    // A fully saturated colour for an angle in degrees, one table row for each sixth of the
    // circle. For 90, x is 1.5, so row 1 with f = 0.5 gives (0.5, 1, 0).
    auto hue = [](double h, double& r, double& g, double& b) {
        const double x = h / 60.0;
        const int i = static_cast<int>(x) % 6;
        const double f = x - std::floor(x);
        const double v[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
        r = v[i][0], g = v[i][1], b = v[i][2];
    };
    // 64 energy bars round the ring.
    constexpr int kBars = 64;
    std::vector<double> bars(kBars, 0);
    for (std::size_t i = 0; i < a.energy.size(); ++i) {
        // Spreads the frames evenly over the bars: of 1000 frames, number 500 falls in bar 32. As
        // i is below the size, the index stays below kBars. Each bar keeps its loudest frame.
        const std::size_t b = i * kBars / a.energy.size();
        bars[b] = std::max(bars[b], static_cast<double>(a.energy[i]));
    }
    // The floor keeps the division by top defined when every bar is zero.
    const double top = std::max(1e-6, *std::max_element(bars.begin(), bars.end()));
    // Brightness of the low and high end, from a crude two-band split of the mix.
    double low = 0, all = 0, prev = 0;
    // Every fourth sample is enough for a colour. prev follows the mix slowly, a one-pole
    // low-pass, so low gathers the energy of the bass and all that of the whole.
    for (std::size_t i = 0; i < mono.size(); i += 4) {
        prev += 0.05 * (mono[i] - prev);
        low += prev * prev;
        all += static_cast<double>(mono[i]) * mono[i];
    }
    // Full warmth is reached once a third of the energy is low; silence takes the middle value
    // instead of dividing by zero.
    const double warmth = all > 0 ? std::clamp(low / all * 3, 0.0, 1.0) : 0.5;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Measured from pixel centres: columns 127 and 128 lie at -0.5 and 0.5, so no pixel
            // sits on the exact centre, where the angle would have no meaning.
            const double dx = x - kSize / 2.0 + 0.5, dy = y - kSize / 2.0 + 0.5;
            const double rad = std::sqrt(dx * dx + dy * dy) / (kSize / 2.0);
            // The angle as a share of a turn, 0 to 1, starting at the left. Rows count downwards,
            // so the song runs clockwise, with a quarter of it done at the top.
            const double ang = std::atan2(dy, dx) / (2 * 3.14159265358979) + 0.5;
            // An angle of exactly 1 would give bar 64, one past the end.
            const int bar = std::min(kBars - 1, static_cast<int>(ang * kBars));
            // Bars start at radius 0.38 and the loudest ends at 0.88, where 1 is half the
            // picture's width, so they never touch the border.
            const double len = 0.38 + 0.5 * bars[bar] / top;
            double ra, ga, ba, rb, gb, bb;
            hue(hueA, ra, ga, ba);
            hue(hueB, rb, gb, bb);
            // The colour goes from the first hue to the second over the same radius range that a
            // full bar covers.
            const double mix = std::clamp((rad - 0.38) / 0.5, 0.0, 1.0);
            const double cr = ra + (rb - ra) * mix, cg = ga + (gb - ga) * mix, cb = ba + (bb - ba) * mix;
            // Bars, lit inside, with a soft glow past their ends; a gap between bars.
            const double edge = ang * kBars - bar;
            // edge is the position across a bar, 0 to 1; leaving out 0.15 at each side makes the
            // gap.
            const bool inBar = edge > 0.15 && edge < 0.85 && rad > 0.38 && rad < len;
            const double glow = rad > 0.3 ? std::exp(-std::max(0.0, rad - len) * 14) * 0.35 : 0;
            // A thin bright ring at radius 0.3, inside the bars, stronger for music with more
            // bass.
            const double core = std::exp(-std::fabs(rad - 0.3) * 40) * (0.6 + 0.4 * warmth);
            double v = inBar ? 1.0 : glow * 0.6;
            v = std::max(v, core);
            const double bgR = 0.05, bgG = 0.02, bgB = 0.10 + 0.08 * (1 - rad);
            auto put = [&](int c, double val) {
                // Background and colour together can pass 1, so the value is clamped before it is
                // scaled; adding 0.5 rounds to the nearest byte.
                p.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::clamp(val, 0.0, 1.0) * 255 + 0.5);
            };
            put(0, bgR + cr * v);
            put(1, bgG + cg * v);
            put(2, bgB + cb * v);
            put(3, 1.0);
        }
    return p;
}

// Difficulty row for a tempo and a level: on the level's range, faster songs to its hard end.
Difficulty DifficultyFor(int id, double bpm, Level level) {
    const songgen::LevelRule& rule = songgen::levelRule(level);
    // 70 BPM and below give 0, 180 and above give 1, and 125 gives 0.5.
    const double t = std::clamp((bpm - 70) / (180 - 70), 0.0, 1.0);
    Difficulty d;
    d.id = id;
    d.bpm = d.newBpm = static_cast<float>(bpm);
    // Runs backwards: the slowest songs get bombMax and the fastest bombMin. HardMode and HMTime
    // below follow the same pattern, so at 125 BPM each sits midway in its range.
    d.bomb = static_cast<int>(std::lround(rule.bombMax - t * (rule.bombMax - rule.bombMin)));
    d.interval = rule.interval;
    d.intervalMin = level == Level::Easy ? 16 : 8;
    d.intervalMax = level == Level::Easy ? 48 : level == Level::Normal ? 32 : 24;
    d.HardMode = static_cast<int>(std::lround(rule.hardModeMax - t * (rule.hardModeMax - rule.hardModeMin)));
    d.HMTime = static_cast<float>(rule.hmTimeMax - t * (rule.hmTimeMax - rule.hmTimeMin));
    return d;
}

// The next id no imported song (nor a folder of one) has.
int NextId(const fs::path& dataDir) {
    // One past the highest id in use, so a gap left by a removed song is not filled while a higher
    // one exists. With no songs folder the loop does not run and the first id is returned.
    int id = UserSongs::kFirstId;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(UserSongs::Root(dataDir), ec)) {
        const std::string n = e.path().filename().string();
        // Temporary folders start with a dot and hold no id.
        if (n.empty() || n[0] == '.') continue;
        try {
            std::size_t used = 0;
            const int v = std::stoi(n, &used);
            // stoi stops at the first character that is no digit, so "12abc" would read as 12;
            // comparing the length used rejects it. Names it cannot read at all throw and are
            // skipped.
            if (used == n.size() && UserSongs::IsUserSong(v)) id = std::max(id, v + 1);
        } catch (const std::exception&) {}
    }
    if (!UserSongs::IsUserSong(id)) throw Failure("no free id left for another imported song");
    return id;
}

// Reports a failed write as a system_error, which Import passes to Describe. The text of the error
// goes along, because the code is only a general I/O error and a full disk can then be told from
// the text alone.
void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::string error;
    if (!eng::WriteFileAtomic(path, bytes, &error)) {
        throw std::system_error(std::make_error_code(std::errc::io_error), path.filename().string() + ": " + error);
    }
}

std::string Describe(const std::system_error& e) {
    const std::string what = e.what();
    if (e.code() == std::errc::no_space_on_device || what.find("No space") != std::string::npos)
        return "the data directory is full: the song was not imported";
    return "the data directory cannot be written (" + what + "): the song was not imported";
}

// Looks for a song with the same content, whatever its file was called. found must not be null;
// when it comes back false the record is an empty one, which Import goes on to fill.
UserSongs::Record Existing(const fs::path& dataDir, const std::string& hash, bool* found) {
    std::vector<std::string> unreadable;  // not for this thread's log; the list says it on the main thread
    for (auto& r : UserSongs::List(dataDir, &unreadable))
        if (r.hash == hash) {
            *found = true;
            return r;
        }
    *found = false;
    return {};
}

// The id in the record must be set before this call, as all the paths are built from it.
void FillPaths(Result& res, const fs::path& dataDir) {
    res.folder = UserSongs::Folder(dataDir, res.record.song.id);
    res.audio = res.folder / UserSongs::kSongFile;
    res.preview = res.folder / UserSongs::kPreviewFile;
    res.beatMap = res.folder / UserSongs::kBeatMapFile;
    res.cover = res.folder / UserSongs::kCoverFile;
}

}  // namespace

// Goes through the text one character at a time and holds white space back until something visible
// follows. "A <b>B</b>", a tab and "C" come out as "A B C".
std::string CleanTag(std::string_view raw, std::size_t maxBytes) {
    std::string out;
    bool inMarkup = false, space = false;
    for (std::size_t i = 0; i < raw.size();) {
        const auto c = static_cast<unsigned char>(raw[i]);
        // One UTF-8 character: its length, or 0 when it is not valid.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len > 1) {
            // A character cut off by the end of the text counts as invalid, and the check comes
            // before its bytes are read.
            if (i + len > raw.size()) len = 0;
            for (std::size_t k = 1; k < len; ++k)
                if ((static_cast<unsigned char>(raw[i + k]) & 0xC0) != 0x80) len = 0;
        }
        if (len == 0) {
            // Only one byte is skipped, so a valid character right after a stray byte is still
            // found.
            ++i;
            continue;
        }
        const std::string_view ch = raw.substr(i, len);
        i += len;
        // A "<" that is never closed drops the rest of the text: "a < b" leaves "a".
        if (ch == "<") inMarkup = true;
        if (inMarkup) {
            if (ch == ">") inMarkup = false;
            continue;
        }
        if (len == 1 && (c < 0x20 || c == 0x7f || c == ' ')) {
            // White space before the first visible character is forgotten, and at the end it stays
            // pending and is never written.
            space = !out.empty();
            continue;
        }
        if (len == 2 && c == 0xC2 && static_cast<unsigned char>(ch[1]) < 0xA0) continue;  // C1 controls
        // The pending space and the character are counted together, so the cut can fall neither
        // inside a character nor just after a space.
        const std::size_t need = ch.size() + (space ? 1 : 0);
        if (out.size() + need > maxBytes) break;
        if (space) out += ' ';
        space = false;
        out += ch;
    }
    return out;
}

void CleanLeftovers(const fs::path& dataDir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(UserSongs::Root(dataDir), ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(kTempPrefix, 0) != 0) continue;
        // ".import-PID-..." : a running import of another process keeps its folder.
        const long pid = std::strtol(n.c_str() + std::char_traits<char>::length(kTempPrefix), nullptr, 10);
        // Signal 0 sends nothing and only asks whether the process exists. Folders set aside by
        // Remove carry the number 0, so they fail the first test and are deleted below.
        if (pid > 0 && pid != static_cast<long>(getpid()) && kill(static_cast<pid_t>(pid), 0) == 0) continue;
        // This process may be importing on another thread; that import drops its own folder when
        // it fails.
        if (pid == static_cast<long>(getpid())) continue;
        fs::remove_all(e.path(), ec);
    }
}

// error may be null when the caller needs no reason.
bool Remove(const fs::path& dataDir, int songId, std::string* error) {
    std::error_code ec;
    const fs::path folder = UserSongs::Folder(dataDir, songId);
    if (!UserSongs::IsUserSong(songId) || !fs::is_directory(folder, ec)) {
        if (error) *error = "no imported song " + std::to_string(songId);
        return false;
    }
    // Renamed away first, so that the list never sees a half-deleted song.
    const fs::path gone = UserSongs::Root(dataDir) / (std::string(kTempPrefix) + "0-removed-" + std::to_string(songId));
    // What an earlier removal of the same id left behind would block the rename, since a folder
    // cannot be renamed over one that is not empty.
    fs::remove_all(gone, ec);
    fs::rename(folder, gone, ec);
    if (ec) {
        if (error) *error = "cannot remove song " + std::to_string(songId) + ": " + ec.message();
        return false;
    }
    // The result is not checked: the song is already out of its place, and CleanLeftovers deletes
    // whatever stays behind.
    fs::remove_all(gone, ec);
    return true;
}

// The cheap refusals come first and the disk is written late: hash, look for an earlier import,
// decode, analyse, chart, and only then a temporary folder for song, preview, beat map, cover and
// record. A failure inside the try block ends in a Result with ok false and one line of text, not
// in an exception to the caller.
Result Import(const Options& o) {
    const auto started = std::chrono::steady_clock::now();
    Result res;
    auto finish = [&]() {
        res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return res;
    };
    // Empty while there is no temporary folder, which makes dropTemp harmless in the handlers for
    // early failures.
    fs::path temp;
    auto dropTemp = [&] {
        std::error_code ec;
        if (!temp.empty()) fs::remove_all(temp, ec);
    };
    try {
        std::error_code ec;
        if (!fs::is_regular_file(o.file, ec)) throw Failure(o.file.string() + ": no such file");
        CleanLeftovers(o.dataDir);
        Check(o, 0.01f);
        // Hashed before decoding, so a file imported earlier is answered from its record without
        // the slow steps.
        const std::string hash = HexSha256(o.file);
        bool found = false;
        res.record = Existing(o.dataDir, hash, &found);
        if (found) {
            res.ok = res.existing = true;
            FillPaths(res, o.dataDir);
            if (o.progress) o.progress(1);
            return finish();
        }

        Decoded d = Decode(o.file, o);
        Check(o, 0.15f);
        std::vector<float> mono(d.audio.size());
        // Halving the sum keeps the mix within the range of the two channels.
        for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (d.audio.l[i] + d.audio.r[i]);
        const Analysis a = Analyse(mono, kRate);
        Check(o, 0.35f);
        const Chart chart = MakeChart(a, o.level);
        if (chart.notes.empty()) throw Failure(o.file.filename().string() + " has no onsets to chart");

        // A reference into the result, so what is filled in here is also what the caller gets.
        UserSongs::Record& rec = res.record;
        rec.hash = hash;
        rec.source = CleanTag(o.file.filename().string(), 120);
        rec.level = songgen::levelName(o.level);
        rec.bpm = chart.bpm;
        rec.tempoFound = a.tempoFound;
        rec.notes = static_cast<int>(chart.notes.size());
        rec.durationMs = static_cast<int>(std::lround(a.seconds * 1000));
        std::string title = CleanTag(o.title.empty() ? d.title : o.title, kTitleBytes);
        // Tested after cleaning, because a tag made only of markup or control characters ends up
        // empty too. The order is option, tag, file name, fixed text.
        if (title.empty()) title = CleanTag(o.file.stem().string(), kTitleBytes);
        if (title.empty()) title = "Imported song";
        std::string artist = CleanTag(o.artist.empty() ? d.artist : o.artist, kArtistBytes);
        if (artist.empty()) artist = "Unknown artist";

        fs::create_directories(UserSongs::Root(o.dataDir), ec);
        if (ec) throw std::system_error(ec, UserSongs::Root(o.dataDir).string());
        std::mt19937_64 rng(std::random_device{}());
        // The process id lets CleanLeftovers in another process see that this import is still
        // running; the random number keeps two imports of one process apart.
        temp = UserSongs::Root(o.dataDir) /
               (std::string(kTempPrefix) + std::to_string(getpid()) + "-" + std::to_string(rng() % 1000000000));
        fs::create_directories(temp, ec);
        if (ec) throw std::system_error(ec, temp.string());

        // The song: the set's loudness under its true-peak ceiling. An MP3 already there is
        // kept as it is; anything else is encoded.
        Bus song = d.audio;
        bool keep = false;
        std::string bytes, why;
        // Kept only when the game's own check of a song file takes it as it is.
        if (d.mp3 && eng::ReadSmallFile(o.file, bytes, &why, 512u << 20) == eng::SmallFileStatus::Ok &&
            eng::ReadWholeMp3Info({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, &why)) {
            const songgen::Loudness before = songgen::measureLoudness(song, false, true);
            // An MP3 stays untouched when it is within 1 LU of the target and its true peak is low
            // enough; encoding it again would only cost quality.
            keep =
                std::fabs(before.integrated - songgen::kTargetLufs) <= 1.0 && before.truePeak <= songgen::kMaxFileDbtp;
        }
        Check(o, 0.4f);
        if (keep) {
            fs::copy_file(o.file, temp / UserSongs::kSongFile, ec);
            if (ec) throw std::system_error(ec, "song.mp3");
        } else {
            // Works on song in place, so the preview below is cut from the mastered sound. The
            // target is raised by kEncoderLossLu to make up for what encoding takes away.
            songgen::master(song, songgen::kTargetLufs + songgen::kEncoderLossLu, songgen::kCeilingDbtp);
            Check(o, 0.55f);
            songgen::writeMastered((temp / UserSongs::kSongFile).string(), song, 160, songgen::kCeilingDbtp,
                                   songgen::kTargetLufs);
        }
        Check(o, 0.8f);
        // The preview: the liveliest 30 s at the song's loudness.
        {
            Bus preview = songgen::excerpt(song, LoudestStretch(a, 30), 30.0, 0.3, 2.0);
            // An excerpt 3 dB under the target is raised by 3 dB, one above it is lowered.
            const double gainDb = songgen::kTargetLufs - songgen::measureLoudness(preview, false, false).integrated;
            const auto g = static_cast<float>(songgen::gainOf(gainDb));
            for (std::size_t i = 0; i < preview.size(); ++i) {
                preview.l[i] *= g;
                preview.r[i] *= g;
            }
            // Must follow the gain, which can lift peaks over the ceiling.
            songgen::limitTruePeak(preview, songgen::kCeilingDbtp);
            songgen::writeMastered((temp / UserSongs::kPreviewFile).string(), preview, 128, songgen::kCeilingDbtp,
                                   songgen::kTargetLufs);
        }
        Check(o, 0.92f);

        // Rows and files under a provisional id; the rename below claims it for good.
        for (int attempt = 0;; ++attempt) {
            // Asked again on each attempt, since another import may have taken the last id. The
            // record and the beat map contain the id, so they are rebuilt as well.
            const int id = NextId(o.dataDir);
            rec.song = SongList{};
            rec.song.id = id;
            rec.song.name = title;
            rec.song.author = artist;
            rec.song.manufacturer = a.tempoFound ? "Imported" : "Imported (no steady tempo)";
            rec.song.isGet = 0;
            // Half the song, but at least 30 s and at most 120 s: 40 s gives 30, 200 s gives 100
            // and 300 s gives 120.
            rec.song.ShortSongTime =
                std::clamp(static_cast<int>(a.seconds / 2), 30, std::min(120, static_cast<int>(a.seconds)));
            rec.difficulty = DifficultyFor(id, chart.bpm, o.level);
            WriteBytes(temp / UserSongs::kBeatMapFile, BeatMapJson(chart, id, title, artist));
            std::string pngError;
            if (!eng::gfx::WritePng(Cover(a, mono, hash), (temp / UserSongs::kCoverFile).string(), &pngError))
                throw std::system_error(std::make_error_code(std::errc::io_error), "cover.png: " + pngError);
            WriteBytes(temp / UserSongs::kRecord, UserSongs::ToJson(rec));
            Check(o, 0.98f);
            const fs::path target = UserSongs::Folder(o.dataDir, id);
            // A folder that exists (another import took the id meanwhile) is not replaced.
            if (!fs::exists(target, ec)) {
                // Source and target share a parent folder, so the finished song appears in one
                // step. If the target turned up after the test and holds files, the rename fails
                // and the loop tries the next id.
                fs::rename(temp, target, ec);
                if (!ec) break;
            }
            // The ninth attempt is the last. Without an error from the file system the reason
            // given is that the folder exists.
            if (attempt == 8)
                throw std::system_error(ec ? ec : std::make_error_code(std::errc::file_exists), target.string());
        }
        // The folder now has its final name, so there is nothing temporary left to drop.
        temp.clear();
        res.ok = true;
        FillPaths(res, o.dataDir);
        if (o.progress) o.progress(1);
    } catch (const Failure& e) {
        dropTemp();
        // Starts afresh, so an error never travels with a half-filled record.
        res = Result{};
        res.error = e.what();
    } catch (const Cancelled&) {
        dropTemp();
        res = Result{};
        res.error = "the import was cancelled";
    } catch (const std::system_error& e) {
        // This handler has to stand before the one for std::exception, its base class. File system
        // errors from the standard library arrive here too.
        dropTemp();
        res = Result{};
        res.error = Describe(e);
    } catch (const std::exception& e) {
        dropTemp();
        res = Result{};
        // Other exceptions carry no error code, so the text is the only sign of a full disk.
        const std::string what = e.what();
        res.error = what.find("No space") != std::string::npos ? "the data directory is full: the song was not imported"
                                                               : "the import failed: " + what;
    }
    // Called after the handlers, so the time includes removing the temporary folder.
    return finish();
}

// The ordered type prints the keys as listed here, not sorted by name. A failure has only ok,
// error and seconds, so a reader must test ok before it looks for the others.
std::string ResultJson(const Result& r) {
    nlohmann::ordered_json j;
    if (!r.ok) {
        j = {{"ok", false}, {"error", r.error}, {"seconds", r.seconds}};
        return j.dump();
    }
    j = {{"ok", true},
         {"id", r.record.song.id},
         {"title", r.record.song.name},
         {"artist", r.record.song.author},
         {"bpm", r.record.bpm},
         {"level", r.record.level},
         {"notes", r.record.notes},
         {"durationMs", r.record.durationMs},
         {"tempoFound", r.record.tempoFound},
         {"existing", r.existing},
         {"beatMap", r.beatMap.string()},
         {"audio", r.audio.string()},
         {"preview", r.preview.string()},
         {"cover", r.cover.string()},
         {"seconds", r.seconds}};
    return j.dump();
}

}  // namespace SongImport
