/*
 * Keeps the stations heard as a list ordered newest first, with a hash index from call and port to
 * the list node, and formats the rows as text. The list and the index must change together,
 * because the index holds iterators into the list.
 */
#include "station/tools/heard_list.h"

#include "core/elapsed.h"

namespace harbor {

namespace {

std::string Key(std::string_view call, int port) {
    std::string key(call);
    // The NUL keeps call and port apart: without it "AB1" on port 2 and "AB" on port 12 would
    // share a key.
    key.push_back('\0');
    return key.append(std::to_string(port));
}

}  // namespace

void HeardList::hear(std::string_view call, std::string_view path, float now, int port) {
    ++changes_;
    std::string key = Key(call, port);
    if (auto found = index_.find(key); found != index_.end()) {
        // Splicing moves the node without invalidating its iterator, so the index entry stays
        // right.
        stations_.splice(stations_.begin(), stations_, found->second);
    } else {
        if (stations_.size() >= kMaxStations) {
            // The index entry goes first, since its key is built from the row about to be removed.
            index_.erase(Key(stations_.back().call, stations_.back().port));
            stations_.pop_back();
        }
        stations_.push_front(HeardStation{std::string(call), 0.0f, 0, {}, port});
        index_.emplace(std::move(key), stations_.begin());
    }
    HeardStation& s = stations_.front();
    s.lastHeard = now;
    ++s.frames;
    s.path = path;
}

void HeardList::clear() {
    stations_.clear();
    index_.clear();
    // Counted on and not reset, so a view sees the clearing as a change.
    ++changes_;
}

std::string HeardPath(const ReceivedFrame& f) {
    std::string path;
    for (const auto& hop : f.path) {
        if (!path.empty()) path.push_back(',');
        path.append(hop.call);
        if (hop.repeated) path.push_back('*');
    }
    return path;
}

std::string HeardLine(const HeardStation& s) {
    std::string line = s.call;
    if (line.size() < 9) line.append(9 - line.size(), ' ');
    line.append(" ").append(TimeOfDay(s.lastHeard, true));
    line.append(" ").append(std::to_string(s.frames)).append(s.frames == 1 ? " frame" : " frames");
    if (!s.path.empty()) line.append(" via ").append(s.path);
    return line;
}

std::vector<std::string> HeardLines(const HeardList& heard) {
    std::vector<std::string> lines;
    lines.reserve(heard.stations().size());
    bool ports = false;
    // One row from another port puts the prefix on all lines, port 1 included.
    for (const auto& s : heard.stations()) ports = ports || s.port != 1;
    for (const auto& s : heard.stations())
        lines.push_back(ports ? "[" + std::to_string(s.port) + "] " + HeardLine(s) : HeardLine(s));
    return lines;
}

}  // namespace harbor
