#pragma once

#include <string>
#include <string_view>

#include "platform/colour.h"

namespace harbor {

// Buttons of the main window that the terminal logic changes.
enum class ButtonId {
    SoundModemTnc,   // "Connect SOUND MODEM TNC"
    SerialTnc,       // "Connect Serial TNC"
    Beacon,
    MonitorPane,
    ChannelPane1,    // ..5 follow in order
    ChannelPane2,
    ChannelPane3,
    ChannelPane4,
    ChannelPane5,
    Disconnect,      // "Manual Disconnect"
    StartSoundModem,
    Count
};

// Single-line text boxes of the main window.
enum class FieldId {
    Callsign,
    YappSendFolder,
    PortDisplay,     // "No Port Open", "Port: COM3", the KISS port number
    ReceiveFolder,
    Status,
    BeaconInterval,
    Clock,
    Date,
    ModemStatus,     // the sound modem's state: "DIREWOLF", "Not Running", ...
    Count
};

class Button {
public:
    virtual ~Button() = default;
    virtual std::string caption() const = 0;
    virtual void setCaption(std::string_view caption) = 0;
    virtual OleColor backColor() const = 0;
    virtual void setBackColor(OleColor colour) = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // What a click does, shown when the pointer rests on the button.
    virtual std::string toolTip() const = 0;
    virtual void setToolTip(std::string_view text) = 0;
    // The button of what is shown now, told apart from its neighbours of the same colour.
    virtual bool marked() const = 0;
    virtual void setMarked(bool marked) = 0;
};

class TextField {
public:
    virtual ~TextField() = default;
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
};

class Controls {
public:
    virtual ~Controls() = default;
    virtual Button& button(ButtonId id) = 0;
    virtual TextField& field(FieldId id) = 0;
};

}  // namespace harbor
