// The serial TNC link: the "Connect Serial TNC" button, the port's events,
// and the writes that every sender goes through.
#pragma once

#include <optional>

#include <string_view>

#include "core/text.h"
#include "setup/serial_settings.h"

namespace harbor {

struct Station;
class TncPort;

// The "Connect Serial TNC" button: opens the port named by the settings
// files, or closes it (after the primary connection has been released).
void CmdConnectSerialClick(Station& st);
// Whether the port exists and no other program holds it.
bool IsRealComPort(Station& st, const SerialPortName& port, int number = 1);
// Configures and opens TNC port `number`'s device with the settings files'
// rate, flow control and mode.
void ConnectSerial(Station& st, const SerialPortName& port, int number = 1);
// Opens serial TNC port `number` (2 and up) with the device, rate and kind
// of its set-up; the serial files stay port 1's.
void OpenSerialPort(Station& st, int number);
// Closes it as the button closes port 1: its links end first, each told.
void CloseSerialPort(Station& st, int number);
// Bytes arrived (the device's receive event).
void SerialReceiveEvent(Station& st, int port = 1);
// Link-timer step on every serial port: takes waiting bytes the receive
// event has not, and watches bytes that do not go out.
void SerialPoll(Station& st);
// While a serial TNC is open: soon while bytes wait to go out (a stall is
// watched), else once a second (received bytes also arrive by event).
std::optional<float> SerialDeadline(const Station& st);
// Writes to the port's open device; a failure is said once until writes go through.
bool SerialWrite(Station& st, ByteView bytes, int port = 1);
// The serial TNC is a plain text terminal ("NORMAL" mode): typed lines go to it as they are.
bool NormalMode(const TncPort& port);
// Port 1 is a serial TNC in plain-text mode.
bool PlainTextTerminal(const Station& st);
// Ctrl+C for a TNC in converse mode: byte 03 takes it back to its command mode.
void SendTncBreak(Station& st);
// The open port failed (unplugged, hung up, an I/O error): the link closes
// and every AX.25 link ends.
void SerialPortLost(Station& st, std::string_view reason, int port = 1);
// Closes every serial device quietly; buttons and links are left alone.
void ForceSerialDisconnect(Station& st);

}  // namespace harbor
