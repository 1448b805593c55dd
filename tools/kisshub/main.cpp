#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "kisshub/kiss_hub.h"

namespace {
constexpr const char* kUsage =
    "usage: harbor-kisshub [--port N] [--loss FRACTION] [--delay-ms MS] [--seed N] [--verbose]\n"
    "Listens on 127.0.0.1 (port 8100) and relays every KISS frame one client sends to all others.\n";
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    harbor::HubOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue) o.port = static_cast<quint16>(std::atoi(argv[++i]));
        else if (a == "--loss" && hasValue) o.loss = std::atof(argv[++i]);
        else if (a == "--delay-ms" && hasValue) o.delayMs = std::atoi(argv[++i]);
        else if (a == "--seed" && hasValue) o.seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--verbose") o.verbose = true;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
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
    std::fprintf(stderr, "harbor-kisshub: listening on 127.0.0.1:%u\n", o.port);
    return app.exec();
}
