/*
 * Turns the command line into HubOptions, checks them, then starts the hub and hands control to
 * the Qt event loop. Help exits with status 0, bad usage with 2 and a failure to listen with 1.
 */
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "kisshub/kiss_hub.h"

namespace {
constexpr const char* kUsage =
    "usage: harbor-kisshub [--help] [--port N] [--loss FRACTION] [--delay-ms MS] [--seed N] [--verbose]\n"
    "                      [--digipeater CALL]...\n"
    "Listens on 127.0.0.1 (port 8100) and relays every KISS frame one client sends to all others,\n"
    "each transmission lost with the given chance (0..1) and heard after the given delay.\n"
    "  --digipeater CALL  the hub also digipeats as CALL (\"D1\" or \"D2-3\"; repeat the option\n"
    "                     for more): a frame heard whose next unrepeated path address is CALL\n"
    "                     goes out again, marked repeated there, for every client to hear,\n"
    "                     after the delay and subject to the loss like any transmission.\n"
    "                     CALL is matched with its SSID; D1 and D1-0 are the same.\n"
    "  --verbose          also says who connects, which frames are lost and what is repeated.\n";
}

int main(int argc, char** argv) {
    // The application object must exist before the hub, whose sockets and timers depend on its
    // event loop.
    QCoreApplication app(argc, argv);
    harbor::HubOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // A value option given last has no value, so it matches no branch and ends in the usage
        // message: a trailing "--port" exits with 2.
        bool hasValue = i + 1 < argc;
        // Arguments are handled in order, so help is printed only if nothing before it was
        // rejected.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--port" && hasValue) o.port = static_cast<quint16>(std::atoi(argv[++i]));
        else if (a == "--loss" && hasValue) o.loss = std::atof(argv[++i]);
        else if (a == "--delay-ms" && hasValue) o.delayMs = std::atoi(argv[++i]);
        else if (a == "--seed" && hasValue) o.seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--digipeater" && hasValue) {
            // Adding a callsign also validates it. The increment has already happened, so argv[i]
            // in the message is the rejected value.
            if (!o.digipeaters.add(argv[++i])) {
                std::fprintf(stderr, "harbor-kisshub: --digipeater needs a callsign such as D1 or D2-3, not \"%s\"\n",
                             argv[i]);
                return 2;
            }
        }
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // The check follows the loop, so when an option is repeated only its last value counts. It
    // must precede the hub, which builds its random distribution from the loss, and that needs a
    // probability from 0 to 1.
    if (o.loss < 0 || o.loss > 1 || o.delayMs < 0) {
        std::fputs("harbor-kisshub: --loss must be 0..1 and --delay-ms not negative\n", stderr);
        return 2;
    }
    harbor::KissHub hub(o);
    if (!hub.listen()) {
        std::fprintf(stderr, "harbor-kisshub: cannot listen on 127.0.0.1:%u: %s\n", o.port,
                     hub.errorString().toLocal8Bit().constData());
        return 1;
    }
    // This appears only after listening has succeeded, so a script may wait for it before
    // connecting.
    std::fprintf(stderr, "harbor-kisshub: listening on 127.0.0.1:%u\n", o.port);
    // Connections are accepted and frames relayed only while this loop runs.
    return app.exec();
}
