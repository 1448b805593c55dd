// The services the terminal logic reaches the outside through. The app layer
// supplies Qt-backed ones; tests and the console front end supply in-memory ones.
#pragma once

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/converse_box.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"
#include "platform/monitor_box.h"
#include "platform/programs.h"
#include "platform/progress_window.h"
#include "platform/port_devices.h"
#include "platform/settings_store.h"

namespace harbor {

struct Platform {
    ConverseBox& converse;
    MonitorBox& monitor;
    Controls& controls;
    Clock& clock;
    // Each TNC port's socket and serial device.
    PortDevices& devices;
    MessageBoxes& messages;
    SettingsStore& store;
    FileSystem& files;
    ProgressWindow& progress;
    FileChooser& chooser;
    Programs& programs;
};

}  // namespace harbor
