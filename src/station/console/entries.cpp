/*
 * Keeps the text of the main window's boxes in st.entries. The Edit functions only store what the
 * operator typed, while the Show functions also write the field, so an edit is not written back
 * into the box it came from.
 */
#include "station/console/entries.h"

#include "station/station.h"

namespace harbor {

void EditCallsignBox(Station& st, std::string_view text) { st.entries.callsign = text; }

void EditBeaconInterval(Station& st, std::string_view text) { st.entries.beaconInterval = text; }

void EditYappSendFolder(Station& st, std::string_view text) { st.entries.yappSendFolder = text; }

void ShowCallsignBox(Station& st, std::string_view text) {
    st.entries.callsign = text;
    st.io.controls.field(FieldId::Callsign).setText(text);
}

void ShowYappSendFolder(Station& st, std::string_view text) {
    st.entries.yappSendFolder = text;
    st.io.controls.field(FieldId::YappSendFolder).setText(text);
}

void ShowReceiveFolder(Station& st, std::string_view text) {
    st.entries.receiveFolder = text;
    st.io.controls.field(FieldId::ReceiveFolder).setText(text);
}

}  // namespace harbor
