#pragma once
// What every harness shares: a scratch directory per process that serves as the resource
// root and the private storage directory, so each input goes through the same file loaders
// the game uses; and a quiet log.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace fuzz {

// Once per process (idempotent): scratch directory, resource roots, data directory, no log
// output. Removed again at exit.
void Init();
const std::filesystem::path& Scratch();
// The input as text.
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
// Writes the bytes to Resources/<rel> under the scratch root (parents created).
void WriteResource(const std::string& rel, std::string_view bytes);
// Writes the bytes to a file under the private storage directory.
void WriteData(const std::string& rel, std::string_view bytes);
// Writes the bytes to a file of that name in the scratch directory; returns its path.
std::filesystem::path WriteScratch(const std::string& name, std::string_view bytes);

// A stand-in HTTP server on 127.0.0.1: every connection gets the current answer, byte for
// byte, once its request head is in, and is then closed.
class AnswerServer {
public:
    AnswerServer();
    ~AnswerServer();
    void SetAnswer(std::string_view bytes);
    std::string baseUrl() const;  // "http://127.0.0.1:<port>/"

private:
    struct Impl;
    Impl* impl_;
};

// Runs frames of what a download or time request needs (the HTTP pump, the task host, the
// clock) until done() or 2000 frames.
void PumpUntil(const std::function<bool()>& done);

}  // namespace fuzz
