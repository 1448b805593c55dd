// Every station heard on the channel: when last, how often, and the path its
// last frame came by.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ax25/link_frames.h"
#include "core/text.h"

namespace harbor {

struct HeardStation {
    std::string call;
    float lastHeard = 0.0f;   // seconds since midnight
    long frames = 0;
    // Digipeaters of the last frame, in order, "*" after each that had repeated it.
    std::string path;
    // The TNC port it was heard on: a station heard on two radios has a row for each.
    int port = 1;
};

class HeardList {
public:
    // A busy channel for weeks stays bounded: the station heard longest ago goes.
    static constexpr std::size_t kMaxStations = 1000;

    void hear(std::string_view call, std::string_view path, float now, int port = 1);
    // Newest first.
    const std::list<HeardStation>& stations() const { return stations_; }
    // Grows with every frame heard, so a view knows when to refresh.
    std::size_t changes() const { return changes_; }
    void clear();

private:
    std::list<HeardStation> stations_;
    // By call and port.
    std::unordered_map<std::string, std::list<HeardStation>::iterator> index_;
    std::size_t changes_ = 0;
};

// "D1*,D2" from a frame's digipeaters; empty without any.
std::string HeardPath(const ReceivedFrame& f);
// One station as the console prints it: call, time, frames, path.
std::string HeardLine(const HeardStation& s);
// Each line starts with its port ("[2] ") once a station was heard on a port other than 1.
std::vector<std::string> HeardLines(const HeardList& heard);

}  // namespace harbor
