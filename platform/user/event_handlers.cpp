// The window core as the backend's event sink: each call of the contract goes to the
// handler that owns it (event_handlers.h).
#include "platform/user/event_handlers.h"

namespace user {

namespace {

class WindowCoreEvents final : public x11::EventSink {
 public:
  void on_pointer(const PointerInput& in) override { user::on_pointer(in); }
  void on_key(const KeyInput& in) override { user::on_key(in); }
  void on_expose(unsigned long window, const RECT& area) override { user::on_expose(window, area); }
  void on_configure(unsigned long window) override { user::on_configure(window); }
  void on_focus_in(unsigned long window) override { user::on_focus_in(window); }
  void on_focus_out(unsigned long window) override { user::on_focus_out(window); }
  void on_events_drained() override { user::on_events_drained(); }
  void on_close_request(unsigned long window) override { user::on_close_request(window); }
  void on_frame_extents(unsigned long window, const RECT& extents) override {
    user::on_frame_extents(window, extents);
  }
  void on_wm_state(unsigned long window) override { user::on_wm_state(window); }
  void on_unmapped(unsigned long window) override { user::on_unmapped(window); }
};

}  // namespace

x11::EventSink& event_sink() {
  static WindowCoreEvents sink;
  return sink;
}

}  // namespace user
