/*
 * Turns a recorded run into one string of bytes and back. The bytes are a fixed header, then the
 * run as JSON packed with zlib. Encode and Decode must agree on the header's layout, and ToJson
 * and FromJson on the field names and the order inside each event. Decode checks the header and
 * checksum before it inflates or parses anything, and turns the exceptions of FromJson into a
 * reason for the caller.
 */
#include "app/replay/ReplayFile.h"

#include <zlib.h>

#include <cstring>

namespace ReplayFile {

namespace {

constexpr char kMagic[8] = {'L', 'S', 'R', 'E', 'P', 'L', 'A', 'Y'};
// 8 bytes of magic and four 32-bit numbers make 24: format at 8, packed length at 12, checksum at
// 16, body length at 20.
constexpr std::size_t kHeader = sizeof kMagic + 4 * 4;
// A run of a whole song is some ten thousand events; far beyond that is not ours.
constexpr std::uint32_t kMaxBody = 64u << 20;

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller must make sure that four bytes exist at that place. The cast through unsigned char
// matters where char is signed: a byte FF would otherwise widen to FFFFFFFF and overwrite the
// higher bytes.
std::uint32_t GetU32(const std::string& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

nlohmann::json ToJson(const ReplayData& r) {
    nlohmann::json events = nlohmann::json::array();
    // Events are short arrays without names: frame, time and kind, then either the seed or x and
    // y. FromJson reads them by these positions.
    for (const ReplayEvent& e : r.events) {
        if (e.kind == ReplayEvent::Seed)
            events.push_back({e.frame, e.tMs, e.kind, e.seed});
        else
            events.push_back({e.frame, e.tMs, e.kind, e.x, e.y});
    }
    // The format number isn't among the fields; it travels in the header alone.
    return {{"gameVersion", r.gameVersion},
            {"launchSeed", r.launchSeed},
            {"runSeed", r.runSeed},
            {"song", r.song},
            {"beatMapHash", r.beatMapHash},
            {"audioHash", r.audioHash},
            {"mode", r.mode},
            {"expert", r.expert},
            {"weapon", r.weapon},
            {"scene", r.scene},
            {"audioOffsetMs", r.audioOffsetMs},
            {"fps", r.fps},
            {"records", r.records},
            {"events", std::move(events)},
            {"report", r.report}};
}

// Throws nlohmann's errors on a missing or mistyped field.
ReplayData FromJson(const nlohmann::json& j) {
    ReplayData r;
    r.gameVersion = j.at("gameVersion").get<std::string>();
    r.launchSeed = j.at("launchSeed").get<std::uint64_t>();
    r.runSeed = j.at("runSeed").get<std::uint64_t>();
    r.song = j.at("song").get<int>();
    r.beatMapHash = j.at("beatMapHash").get<std::string>();
    r.audioHash = j.at("audioHash").get<std::string>();
    r.mode = j.at("mode").get<std::string>();
    r.expert = j.at("expert").get<bool>();
    r.weapon = j.at("weapon").get<int>();
    r.scene = j.at("scene").get<int>();
    r.audioOffsetMs = j.at("audioOffsetMs").get<double>();
    r.fps = j.at("fps").get<int>();
    if (r.fps < 1 || r.fps > 1000) throw std::out_of_range("fps out of range");
    r.records = j.at("records");
    // Copying a field accepts any JSON type, so the type is tested here, before later users rely
    // on an object.
    if (!r.records.is_object()) throw std::invalid_argument("records is not an object");
    r.report = j.at("report");
    if (!r.report.is_object()) throw std::invalid_argument("report is not an object");
    long long last = 0;
    for (const auto& e : j.at("events")) {
        ReplayEvent ev;
        ev.frame = e.at(0).get<long long>();
        ev.tMs = e.at(1).get<double>();
        const int kind = e.at(2).get<int>();
        // Checked before the cast, so only values from Down to Seed become a Kind. A new kind
        // outside that span needs this test widened.
        if (kind < ReplayEvent::Down || kind > ReplayEvent::Seed) throw std::out_of_range("unknown event kind");
        // Frames start at 1 and may repeat but not go back: 5, 5, 7 is accepted, 7 followed by 6
        // is not.
        if (ev.frame < 1 || ev.frame < last) throw std::out_of_range("events out of order");
        last = ev.frame;
        ev.kind = static_cast<ReplayEvent::Kind>(kind);
        if (ev.kind == ReplayEvent::Seed) {
            ev.seed = e.at(3).get<std::uint64_t>();
        } else {
            ev.x = e.at(3).get<float>();
            ev.y = e.at(4).get<float>();
        }
        r.events.push_back(ev);
    }
    return r;
}

}  // namespace

std::string Encode(const ReplayData& r) {
    const std::string body = ToJson(r).dump();
    // compressBound gives the most room the packing can need; compress2 then replaces packedLen
    // with the length really used, and the string is cut to it.
    uLongf packedLen = compressBound(static_cast<uLong>(body.size()));
    std::string packed(packedLen, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLen, reinterpret_cast<const Bytef*>(body.data()),
              static_cast<uLong>(body.size()), Z_BEST_COMPRESSION);
    packed.resize(packedLen);
    // The length is passed because kMagic has no terminating zero.
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, r.format);
    PutU32(out, static_cast<std::uint32_t>(packed.size()));
    // The checksum covers the packed bytes, not the JSON, which lets Decode test them before
    // inflating.
    PutU32(out, static_cast<std::uint32_t>(
                    crc32(0L, reinterpret_cast<const Bytef*>(packed.data()), static_cast<uInt>(packed.size()))));
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out += packed;
    return out;
}

std::optional<ReplayData> Decode(const std::string& bytes, std::string* why) {
    auto fail = [&](const std::string& w) -> std::optional<ReplayData> {
        if (why) *why = w;
        return std::nullopt;
    };
    // Input shorter than the magic is compared as far as it goes: "LSR" or an empty string counts
    // as cut short, "PNG" as no replay.
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail(bytes.size() < sizeof kMagic && std::memcmp(bytes.data(), kMagic, bytes.size()) == 0
                        ? "the file is cut short (no header)"
                        : "not a replay of this game");
    if (bytes.size() < kHeader) return fail("the file is cut short (no header)");
    const std::uint32_t format = GetU32(bytes, 8);
    const std::uint32_t packedLen = GetU32(bytes, 12);
    const std::uint32_t crc = GetU32(bytes, 16);
    const std::uint32_t bodyLen = GetU32(bytes, 20);
    // The format is judged before the lengths and checksum, so a newer file is reported as newer
    // and not as damaged.
    if (format > ReplayData::kFormat)
        return fail("made by a newer version of the game (replay format " + std::to_string(format) +
                    "; this one reads up to " + std::to_string(ReplayData::kFormat) + ")");
    if (format < 1) return fail("not a replay of this game (format 0)");
    // The size was checked against kHeader above, so the subtraction can't wrap. A 100-byte file
    // that claims 90 packed bytes has only 76 and is refused.
    if (bytes.size() - kHeader < packedLen)
        return fail("the file is cut short (" + std::to_string(bytes.size() - kHeader) + " of " +
                    std::to_string(packedLen) + " bytes)");
    if (bytes.size() - kHeader > packedLen) return fail("the file has bytes after its end (it was changed)");
    const auto* packed = reinterpret_cast<const Bytef*>(bytes.data() + kHeader);
    if (static_cast<std::uint32_t>(crc32(0L, packed, packedLen)) != crc)
        return fail("its checksum does not match (the file was changed)");
    // The checksum doesn't cover the header, so this length is capped before memory is reserved
    // for it.
    if (bodyLen > kMaxBody) return fail("damaged (its body claims " + std::to_string(bodyLen) + " bytes)");
    std::string body(bodyLen, '\0');
    // Goes in as the room available and comes out as the bytes written; anything but exactly
    // bodyLen is refused.
    uLongf got = bodyLen;
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &got, packed, packedLen) != Z_OK || got != bodyLen)
        return fail("damaged (its body does not inflate)");
    // With false as the last argument, bad JSON gives a discarded value instead of an exception,
    // and the is_object test catches it.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return fail("damaged (its body is not a JSON object)");
    try {
        ReplayData r = FromJson(j);
        r.format = format;
        return r;
    } catch (const std::exception& e) {
        return fail(std::string("damaged (") + e.what() + ")");
    }
}

}  // namespace ReplayFile
