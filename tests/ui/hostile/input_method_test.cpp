// An input-method server of our own that goes silent: any client can own the
// selection "@server=NAME" and list it in the root's XIM_SERVERS, and a program run
// with XMODIFIERS=@im=NAME that opened an input method would wait for it without end.
// The server answers up to one step of the handshake (the LOCALES and TRANSPORT
// conversions, the _XIM_XCONNECT answer) and then says nothing; keys pressed while the
// dialog is idle and in the middle of a probe must leave the dialog answering pings
// within a second, reading colours and taking its keys.
#include <X11/Xatom.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "hostile.h"

namespace hostile {
namespace {

// Where the server stops answering.
enum class Silence {
  kAtSelection,  // never answers the LOCALES conversion
  kAtConnect,    // answers LOCALES and TRANSPORT, not _XIM_XCONNECT
  kAtProtocol,   // answers _XIM_XCONNECT, then no protocol message
};

// The server, on a connection and a thread of its own. `Reached` says how far a
// client got: for a report, since a program that opens no input method reaches none.
class SilentInputMethod {
 public:
  SilentInputMethod(const std::string& name, Silence silence) : silence_(silence) {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return;
    root_ = DefaultRootWindow(dpy_);
    window_ = XCreateSimpleWindow(dpy_, root_, 0, 0, 1, 1, 0, 0, 0);
    selection_ = XInternAtom(dpy_, ("@server=" + name).c_str(), False);
    locales_ = XInternAtom(dpy_, "LOCALES", False);
    transport_ = XInternAtom(dpy_, "TRANSPORT", False);
    xconnect_ = XInternAtom(dpy_, "_XIM_XCONNECT", False);
    protocol_ = XInternAtom(dpy_, "_XIM_PROTOCOL", False);
    XSetSelectionOwner(dpy_, selection_, window_, CurrentTime);
    const Atom servers = XInternAtom(dpy_, "XIM_SERVERS", False);
    XChangeProperty(dpy_, root_, servers, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&selection_), 1);
    XSync(dpy_, False);
    owned_ = XGetSelectionOwner(dpy_, selection_) == window_;
    thread_ = std::thread([this] { Serve(); });
  }
  ~SilentInputMethod() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (dpy_) {
      XDeleteProperty(dpy_, root_, XInternAtom(dpy_, "XIM_SERVERS", False));
      XCloseDisplay(dpy_);
    }
  }
  bool ok() const { return dpy_ && owned_; }
  // 0: nothing asked; 1: a conversion; 2: _XIM_XCONNECT; 3: a protocol message.
  int Reached() const { return reached_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&p, 1, 20);
      while (XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == SelectionRequest) Convert(e.xselectionrequest);
        if (e.type == ClientMessage) Message(e.xclient);
      }
    }
  }
  void Convert(const XSelectionRequestEvent& r) {
    reached_ = std::max(reached_.load(), 1);
    if (silence_ == Silence::kAtSelection) return;
    const char* text = r.target == locales_     ? "@locale=C,POSIX,C.UTF-8,C.utf8,en_US.UTF-8"
                       : r.target == transport_ ? "@transport=X/"
                                                : nullptr;
    XEvent n{};
    n.xselection.type = SelectionNotify;
    n.xselection.requestor = r.requestor;
    n.xselection.selection = r.selection;
    n.xselection.target = r.target;
    n.xselection.time = r.time;
    n.xselection.property = None;
    if (text) {
      const Atom property = r.property ? r.property : r.target;
      XChangeProperty(dpy_, r.requestor, property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text),
                      static_cast<int>(std::strlen(text)));
      n.xselection.property = property;
    }
    XSendEvent(dpy_, r.requestor, False, NoEventMask, &n);
    XFlush(dpy_);
  }
  void Message(const XClientMessageEvent& c) {
    if (c.message_type == protocol_) reached_ = 3;
    if (c.message_type != xconnect_) return;
    reached_ = std::max(reached_.load(), 2);
    if (silence_ != Silence::kAtProtocol) return;
    XEvent a{};
    a.xclient.type = ClientMessage;
    a.xclient.window = static_cast<Window>(c.data.l[0]);
    a.xclient.message_type = xconnect_;
    a.xclient.format = 32;
    a.xclient.data.l[0] = static_cast<long>(window_);  // our side of the conversation
    a.xclient.data.l[1] = 0;                           // transport version 0.0
    a.xclient.data.l[2] = 0;
    a.xclient.data.l[3] = 20;  // longer messages would go in properties
    XSendEvent(dpy_, a.xclient.window, False, NoEventMask, &a);
    XFlush(dpy_);
  }

  Silence silence_;
  Display* dpy_ = nullptr;
  Window root_ = 0, window_ = 0;
  Atom selection_ = None, locales_ = None, transport_ = None, xconnect_ = None, protocol_ = None;
  bool owned_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> reached_{0};
  std::thread thread_;
};

using InputMethodTest = HostileTest;

// The dialog answers a ping within a second (a generous wait for the answer first, so
// that a slow one is told from none).
bool Answers(Tinctra& t) {
  Pinger pinger(t.dialog());
  const auto took = pinger.Ping(3s);
  return took && *took < 1s;
}

TEST_F(InputMethodTest, SilentServerStopsNothing) {
  const struct {
    const char* what;
    Silence silence;
    bool mid_probe;  // the first key comes while a probe runs
  } cases[] = {
      {"silent at LOCALES, idle", Silence::kAtSelection, false},
      {"silent at _XIM_XCONNECT, idle", Silence::kAtConnect, false},
      {"silent at XIM_CONNECT, idle", Silence::kAtProtocol, false},
      {"silent at LOCALES, mid-probe", Silence::kAtSelection, true},
      {"silent at _XIM_XCONNECT, mid-probe", Silence::kAtConnect, true},
      {"silent at XIM_CONNECT, mid-probe", Silence::kAtProtocol, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "hostile" + std::to_string(++n);
    SilentInputMethod server(name, c.silence);
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(Start(Tinctra::Launch{{}, {}, {"XMODIFIERS=@im=" + name, "LC_ALL=C.UTF-8"}}));
    Tinctra& t = tinctra();
    if (c.mid_probe) {
      // A probe over the first patch, a key, and the readings go on over the second.
      t.StartProbe();
      screen_.Move(patches_->cx(0), patches_->cy());
      ASSERT_TRUE(t.WaitText(wintext::kIdColor, kPatchDecimal[0]));
      screen_.Key("Shift_L");
      screen_.Key("a");
      if (!Answers(t)) {
        ADD_FAILURE() << "no answer to a ping within 1 s; the server saw step " << server.Reached();
        continue;
      }
      screen_.Move(patches_->cx(1), patches_->cy());
      EXPECT_TRUE(t.WaitText(wintext::kIdColor, kPatchDecimal[1], 5s)) << "the readings stopped";
      screen_.Release(1);
      ASSERT_TRUE(t.WaitIdle());
      EXPECT_TRUE(t.process().Running());
      continue;
    }
    screen_.Key("Shift_L");
    if (!Answers(t)) {
      ADD_FAILURE() << "no answer to a ping within 1 s; the server saw step " << server.Reached();
      continue;
    }
    ExpectHealthy();
    // The keys still work: the menu key opens the system menu and its About entry the
    // box, Escape closes it; Tab moves to the position text, where Space does nothing;
    // the next Tab reaches OK again (the swatch hands the focus on), and Space ends it.
    support::OpenAboutBox(screen_);
    EXPECT_TRUE(Eventually([&] { return wintext::AboutBox(dpy()) != 0; }, 5s)) << "no About box";
    screen_.Key("Escape");
    EXPECT_TRUE(Eventually([&] { return wintext::AboutBox(dpy()) == 0; }, 5s));
    screen_.Key("Tab");
    ASSERT_TRUE(t.WaitIdle());
    screen_.Key("space");
    ASSERT_TRUE(t.WaitIdle());
    ASSERT_TRUE(t.process().Running());
    screen_.Key("Tab");
    ASSERT_TRUE(t.WaitIdle());
    screen_.Key("space");
    EXPECT_TRUE(t.WaitExit(5s)) << "Space on OK did not end the dialog";
  }
}

// Enter and Escape end the dialog as ever, with the server silent.
TEST_F(InputMethodTest, EnterAndEscapeEndTheDialog) {
  for (const char* key : {"Return", "Escape"}) {
    SCOPED_TRACE(key);
    SilentInputMethod server(std::string("hostile") + key, Silence::kAtConnect);
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(Start(
        Tinctra::Launch{{}, {}, {std::string("XMODIFIERS=@im=hostile") + key, "LC_ALL=C.UTF-8"}}));
    screen_.Key(key);
    EXPECT_TRUE(tinctra().WaitExit(5s)) << key << " did not end the dialog";
  }
}

}  // namespace
}  // namespace hostile
