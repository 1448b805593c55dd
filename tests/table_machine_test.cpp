// The table machine under the YAPP machines, on a toy lamp: an input with no
// row for the state is ignored, as the machines expect of a stray packet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yapp/table_machine.h"

namespace harbor {
namespace {

enum class Light { Off, On };
enum class Press { Switch, Kick };

struct Lamp {
    void turnOn(int volts) { said.push_back("on " + std::to_string(volts)); }
    void turnOff(int) { said.push_back("off"); }
    std::vector<std::string> said;
};

using LampMachine = TableMachine<Lamp, Light, Press, int>;

const LampMachine::Row kLampRows[] = {
    {Light::Off, Press::Switch, &Lamp::turnOn, Light::On},
    {Light::On, Press::Switch, &Lamp::turnOff, Light::Off},
};

TEST(TableMachine, AnInputWithoutARowChangesNothing) {
    Lamp lamp;
    LampMachine machine(kLampRows, Light::Off);

    machine.fire(lamp, Press::Kick, 0);
    EXPECT_TRUE(lamp.said.empty());
    EXPECT_EQ(machine.state(), Light::Off);

    machine.fire(lamp, Press::Switch, 12);
    machine.fire(lamp, Press::Kick, 0);
    EXPECT_EQ(lamp.said, (std::vector<std::string>{"on 12"}));
    EXPECT_EQ(machine.state(), Light::On);

    machine.fire(lamp, Press::Switch, 0);
    EXPECT_EQ(lamp.said, (std::vector<std::string>{"on 12", "off"}));
    EXPECT_EQ(machine.state(), Light::Off);
}

}  // namespace
}  // namespace harbor
