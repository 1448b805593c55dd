// Arbitrary information fields, in arbitrary pieces, into the YAPP receiver
// under both channel policies (writing into a temporary folder) and into the
// sender as replies, with window openings, cancels, silences and link loss
// between them.
// Aborts when a field exceeds the policy's size or a partial file outlives
// its transfer.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/native_file_system.h"
#include "yapp/yapp_receiver.h"
#include "yapp/yapp_sender.h"

namespace {

using namespace harbor;

struct Folders {
    Folders() {
        char in[] = "/tmp/yapp-fuzz-in-XXXXXX";
        char out[] = "/tmp/yapp-fuzz-out-XXXXXX";
        if (!mkdtemp(in) || !mkdtemp(out)) std::abort();
        receive = in;
        source = std::string(out) + "/source.bin";
        std::string content(700, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
        if (!fs.write(source, content)) std::abort();
    }
    ~Folders() {
        std::error_code ec;
        std::filesystem::remove_all(receive, ec);
        std::filesystem::remove_all(std::filesystem::path(source).parent_path(), ec);
    }
    void clear() {
        for (const auto& name : fs.list(receive)) fs.remove(receive + "/" + name);
    }
    NativeFileSystem fs;
    std::string receive;
    std::string source;
};

Folders& Shared() {
    static Folders folders;
    return folders;
}

// Piece sizes and side inputs from a small generator seeded by the input.
struct Dice {
    std::uint32_t x;
    std::uint32_t roll(std::uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    }
};

void CheckFields(const std::vector<Bytes>& fields, const YappPolicy& policy) {
    for (const auto& f : fields)
        if (f.empty() || f.size() > policy.maxField) std::abort();
}

void Receive(const YappPolicy& policy, const std::uint8_t* data, std::size_t size, Dice dice) {
    Folders& folders = Shared();
    {
        YappReceiver rx(policy, folders.fs, [&] { return folders.receive; });
        float now = 0.0f;
        rx.onInfo(YappSendInit());
        for (std::size_t pos = 0; pos < size;) {
            std::size_t n = std::min<std::size_t>(1 + dice.roll(300), size - pos);
            rx.onInfo(ByteView(data + pos, n));
            pos += n;
            switch (dice.roll(64)) {
            case 0: rx.cancel(); break;
            case 1: rx.onLinkDown(); break;
            // Two of these in a row are a silence that ends a receive; the clock passes midnight too.
            case 2: now = std::fmod(now + 40.0f, 86400.0f); break;
            default: break;
            }
            rx.tick(now);
            CheckFields(rx.takeFields(), policy);
            rx.takeEvents();
            // Text ends a receive: start another, so the rest of the input still reaches one.
            if (!rx.active() && dice.roll(2) == 0) {
                rx.onInfo(YappSendInit());
                CheckFields(rx.takeFields(), policy);
            }
        }
        if (!rx.active()) {
            // A transfer that ended leaves no temporary file behind.
            for (const auto& name : folders.fs.list(folders.receive))
                if (name.starts_with(".yapp-receive-")) std::abort();
        }
    }
    // Names stay files in the receive folder, and the machine's end removed its part file.
    for (const auto& name : folders.fs.list(folders.receive)) {
        if (!folders.fs.isFile(folders.receive + "/" + name)) std::abort();
        if (name.starts_with(".yapp-receive-")) std::abort();
    }
    folders.clear();
}

void Send(const YappPolicy& policy, const std::uint8_t* data, std::size_t size, Dice dice) {
    Folders& folders = Shared();
    YappSender tx(policy, folders.fs);
    if (!tx.start(folders.source)) std::abort();
    float now = 0.0f;
    for (std::size_t pos = 0; pos < size;) {
        std::size_t n = std::min<std::size_t>(1 + dice.roll(8), size - pos);
        const bool taken = tx.onInfo(ByteView(data + pos, n));
        // The far station's text that shared the field with an answer is a part of it.
        std::size_t text = 0;
        for (const auto& e : tx.takeEvents())
            if (e.kind == YappEvent::Kind::StationText) text += e.text.size();
        if (text >= n || (text > 0 && !taken)) std::abort();
        pos += n;
        switch (dice.roll(32)) {
        case 0: tx.cancel(); break;
        case 1: tx.onLinkDown(); break;
        // Two of these in a row are a silence that ends a send.
        case 2: now = std::fmod(now + 40.0f, 86400.0f); break;
        default: break;
        }
        tx.tick(now);
        auto fields = tx.takeFields();
        CheckFields(fields, policy);
        for (int i = 0; i < 3; ++i) {
            tx.onWindowOpen();
            // Data goes out one piece per open window.
            auto more = tx.takeFields();
            CheckFields(more, policy);
            if (more.size() > 1 && tx.state() != YappSender::State::Finished &&
                tx.state() != YappSender::State::CancelWait)
                std::abort();
        }
        tx.takeEvents();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Dice dice{static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8)};
    data += 2;
    size -= 2;
    Receive(PrimaryYappPolicy(), data, size, dice);
    Receive(ChannelYappPolicy(2), data, size, dice);
    Send(PrimaryYappPolicy(), data, size, dice);
    Send(ChannelYappPolicy(3), data, size, dice);
    return 0;
}
