#include "station/tools/heard_list.h"

#include "core/elapsed.h"

namespace harbor {

void HeardList::hear(std::string_view call, std::string_view path, float now) {
    ++changes_;
    std::string key(call);
    if (auto found = index_.find(key); found != index_.end()) {
        stations_.splice(stations_.begin(), stations_, found->second);
    } else {
        if (stations_.size() >= kMaxStations) {
            index_.erase(stations_.back().call);
            stations_.pop_back();
        }
        stations_.push_front(HeardStation{key, 0.0f, 0, {}});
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
    for (const auto& s : heard.stations()) lines.push_back(HeardLine(s));
    return lines;
}

}  // namespace harbor
